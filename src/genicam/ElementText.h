#pragma once

#include <string>
#include <string_view>

#include "genicam/Text.h"

namespace GenApi {

/// Gathers, from the parts of an element's content as they stream by, the text with which the content begins: the
/// text and CDATA up to its first child element, less the comments in between, which are no part of it (a formula
/// may have one in its middle). White space alone before a comment, an element or the end counts as no text at all.
class ElementText {
public:
    void Begin() {
        m_text.clear();
        m_open = true;
    }

    void Add(std::string_view text) {
        if (m_open) {
            m_text += text;
        }
    }

    void AddCData(std::string_view text) {
        if (m_open && IsBlank()) {
            m_text = text;
        }
        m_open = false;
    }

    /// A comment: what came before it stands, unless it was blank, and what follows it is added.
    void Pass() {
        if (m_open && IsBlank()) {
            m_text.clear();
        }
    }

    /// An element or a processing instruction ends the search.
    void Interrupt() {
        Pass();
        m_open = false;
    }

    /// At the end of the element.
    std::string_view Result() {
        Interrupt();
        return m_text;
    }

private:
    bool IsBlank() const { return GenICam::Trim(m_text).empty(); }

    std::string m_text;
    bool m_open = false;
};

}  // namespace GenApi
