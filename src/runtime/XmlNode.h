#pragma once

/// \file
/// All that the readers of settings and rules see of libxml2.

#include <memory>
#include <string>

#include <genicam/String.h>
#include <kovra/internal/RegularFile.h>

// libxml2's own tags, declared here so that its header stays out of ours.
// NOLINTBEGIN(bugprone-reserved-identifier)
struct _xmlAttr;
struct _xmlDoc;
struct _xmlNode;
// NOLINTEND(bugprone-reserved-identifier)

namespace Kovra {

/// A read-only handle on a node or an attribute of an XML document, which lives as long as any handle on it.
/// Comments, processing instructions and text of white space alone are passed over. A query that does not apply
/// answers an empty handle or text. Names keep their prefixes.
class CXmlNode {
public:
    /// Parse a document and stand for its first node. Under a declaration of UTF-8 (or its byte-order mark) or none,
    /// each byte that is not part of valid UTF-8 is read as ISO-8859-1; the texts read are UTF-8. A DTD adds nothing:
    /// an entity other than the five of XML is refused, declared or not.
    /// \throws RuntimeException with the number of the parser's first error, leaving the handle as it was.
    void LoadFromFile(const GenICam::gcstring& path);
    /// For a caller that has read the file itself: what ReadRegularFile() answered for \p path, and the \p text read.
    void LoadFromFile(const GenICam::gcstring& path, FileRefusal refusal, const std::string& text);
    void LoadFromString(const GenICam::gcstring& text);

    bool IsValid() const { return m_node != nullptr; }
    bool IsEmpty() const { return !IsValid(); }

    /// True for any node, text included, as opposed to an attribute.
    bool IsElement() const { return IsValid() && m_attribute == nullptr; }

    /// The attribute of exactly that name. An element without any attribute answers to its own name with itself.
    CXmlNode GetAttribute(const GenICam::gcstring& name) const;

    /// The name of an attribute or an element.
    GenICam::gcstring GetName() const;

    /// The value of an attribute, or the text with which an element's content begins.
    GenICam::gcstring GetValue() const;

    CXmlNode GetFirstChild() const;
    CXmlNode GetNextSibling() const;

private:
    /// Stands for the document parsed from \p text if it is well-formed; else stores the parser's error number.
    bool Load(const GenICam::gcstring& text, int& error);

    CXmlNode MovedTo(const _xmlNode* node) const;

    std::shared_ptr<const _xmlDoc> m_document;
    const _xmlNode* m_node = nullptr;
    const _xmlAttr* m_attribute = nullptr;
};

}  // namespace Kovra
