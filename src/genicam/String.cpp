#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <ostream>

#include <genicam/Exception.h>
#include <genicam/String.h>

namespace GenICam {

gcstring::gcstring(std::string_view text) {
    if (text.size() > kInlineCapacity) {
        m_data = new char[text.size() + 1];
        m_heapCapacity = text.size();
    }
    text.copy(m_data, text.size());
    SetLength(text.size());
}

gcstring& gcstring::operator=(const gcstring& other) {
    if (this != &other) {
        Reserve(other.m_length);
        std::memcpy(m_data, other.m_data, other.m_length);
        SetLength(other.m_length);
    }
    return *this;
}

gcstring& gcstring::operator=(gcstring&& other) noexcept {
    if (this != &other) {
        Free();
        Take(other);
    }
    return *this;
}

void gcstring::resize(size_t length, char fill) {
    if (length > m_length) {
        Reserve(length);
        std::memset(m_data + m_length, fill, length - m_length);
    }
    SetLength(length);
}

gcstring& gcstring::operator+=(Operand text) {
    const size_t length = m_length + text.view.size();
    if (length <= Capacity()) {
        text.view.copy(m_data + m_length, text.view.size());
        SetLength(length);
        return *this;
    }
    // Built aside, because the operand may point into the storage that is being replaced.
    gcstring grown;
    grown.Reserve(std::max(length, 2 * Capacity()));
    grown += *this;
    grown += text;
    return *this = std::move(grown);
}

void gcstring::Reserve(size_t capacity) {
    if (capacity <= Capacity()) {
        return;
    }
    if (capacity >= static_cast<size_t>(std::numeric_limits<ptrdiff_t>::max())) {
        GENICAM_THROW(BadAllocException, "A text cannot hold %zu bytes.", capacity);
    }
    char* const data = new char[capacity + 1];
    std::memcpy(data, m_data, m_length + 1);
    Free();
    m_data = data;
    m_heapCapacity = capacity;
}

void gcstring::SetLength(size_t length) noexcept {
    m_length = length;
    m_data[length] = '\0';
}

void gcstring::Take(gcstring& other) noexcept {
    // The whole union at once: a copy of fixed size is cheaper than one of the right size.
    std::memcpy(m_inline, other.m_inline, sizeof m_inline);
    m_data = other.IsInline() ? m_inline : other.m_data;
    m_length = other.m_length;
    other.m_data = other.m_inline;
    other.SetLength(0);
}

std::ostream& operator<<(std::ostream& stream, const gcstring& text) { return stream << std::string_view(text); }

void ReplaceEnvironmentVariables(gcstring& text, bool keepUnset) {
    gcstring result;
    std::string_view rest = text;
    for (;;) {
        const size_t open = rest.find("$(");
        const size_t close = rest.find(')', open);
        if (close == std::string_view::npos) {
            break;
        }
        const gcstring name(rest.substr(open + 2, close - open - 2));
        const char* const value = std::getenv(name.c_str());
        if (value == nullptr && !keepUnset) {
            GENICAM_THROW(RuntimeException, "The environment variable '%s' in '%s' is not set.", name.c_str(),
                          text.c_str());
        }
        result += rest.substr(0, open);
        result += value != nullptr ? value : rest.substr(open, close + 1 - open);
        rest.remove_prefix(close + 1);
    }
    result += rest;
    text = std::move(result);
}

}  // namespace GenICam
