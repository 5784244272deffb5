#pragma once

#include <cstddef>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include <genicam/Export.h>

namespace GenICam {

/// The text type of every interface: UTF-8 bytes with a terminating zero. Up to 63 bytes need no allocation.
/// It compares with, and adds to, C strings, std::string and std::string_view. A null pointer is the empty text.
class KOVRA_API gcstring {
    // Either side of an operator, so that each operator exists once.
    struct Operand {
        Operand(const char* text) noexcept : view(text != nullptr ? text : "") {}
        Operand(const std::string& text) noexcept : view(text) {}
        Operand(std::string_view text) noexcept : view(text) {}
        Operand(const gcstring& text) noexcept : view(text) {}

        std::string_view view;
    };

public:
    /// What the searches answer when they find nothing.
    static constexpr size_t npos = std::string_view::npos;

    gcstring() noexcept { m_inline[0] = '\0'; }
    gcstring(const char* text) : gcstring(Operand(text).view) {}
    /// Takes exactly \p length bytes, zeros included.
    gcstring(const char* text, size_t length) : gcstring(std::string_view(text, text != nullptr ? length : 0)) {}
    gcstring(const std::string& text) : gcstring(std::string_view(text)) {}
    explicit gcstring(std::string_view text);
    gcstring(const gcstring& other) : gcstring(std::string_view(other)) {}
    /// Leaves \p other empty.
    gcstring(gcstring&& other) noexcept { Take(other); }
    ~gcstring() { Free(); }

    gcstring& operator=(const gcstring& other);
    gcstring& operator=(gcstring&& other) noexcept;

    /// Never null. These three stay valid until the text is changed, moved or destroyed.
    const char* c_str() const noexcept { return m_data; }
    const char* data() const noexcept { return m_data; }
    operator std::string_view() const noexcept { return {m_data, m_length}; }

    /// In bytes, without the terminating zero.
    size_t length() const noexcept { return m_length; }
    size_t size() const noexcept { return m_length; }
    bool empty() const noexcept { return m_length == 0; }

    /// The first matching position at or after \p from, or npos.
    size_t find(Operand text, size_t from = 0) const noexcept { return View().find(text.view, from); }
    size_t find(char character, size_t from = 0) const noexcept { return View().find(character, from); }
    size_t find_first_not_of(Operand characters, size_t from = 0) const noexcept {
        return View().find_first_not_of(characters.view, from);
    }

    /// Cuts the text, or pads it with \p fill.
    void resize(size_t length, char fill = '\0');
    /// \p text may be a part of this text.
    gcstring& operator+=(Operand text);
    gcstring& operator+=(char character) { return *this += std::string_view(&character, 1); }

    friend gcstring operator+(Operand left, Operand right) {
        gcstring sum(left.view);
        sum += right;
        return sum;
    }

    /// Byte by byte.
    friend bool operator==(Operand left, Operand right) noexcept { return left.view == right.view; }
    friend bool operator!=(Operand left, Operand right) noexcept { return left.view != right.view; }
    friend bool operator<(Operand left, Operand right) noexcept { return left.view < right.view; }

private:
    static constexpr size_t kInlineCapacity = 63;

    std::string_view View() const noexcept { return *this; }
    bool IsInline() const noexcept { return m_data == m_inline; }
    size_t Capacity() const noexcept { return IsInline() ? kInlineCapacity : m_heapCapacity; }
    void Reserve(size_t capacity);
    void SetLength(size_t length) noexcept;
    void Take(gcstring& other) noexcept;
    void Free() noexcept {
        if (!IsInline()) {
            delete[] m_data;
        }
    }

    char* m_data = m_inline;
    size_t m_length = 0;
    union {
        char m_inline[kInlineCapacity + 1];
        size_t m_heapCapacity;
    };
};

static_assert(sizeof(gcstring) == 80, "records shared with plug-ins depend on this size");

KOVRA_API std::ostream& operator<<(std::ostream& stream, const gcstring& text);

using gcstring_vector = std::vector<gcstring>;

/// Which ends of a text Trim clears.
enum class TextEnds { Front, Back, Both };

/// \p text without the white space at \p ends: space, tab, line feed, vertical tab, form feed and carriage return, in
/// every locale. The result lies within \p text.
KOVRA_API std::string_view Trim(std::string_view text, TextEnds ends = TextEnds::Both);

/// Replaces each `$(NAME)` in \p text by the value of that environment variable; values are not searched again.
/// With \p keepUnset a reference to a variable that is not set stays as it is.
/// \throws RuntimeException for such a reference otherwise; \p text is then unchanged.
KOVRA_API void ReplaceEnvironmentVariables(gcstring& text, bool keepUnset = false);

}  // namespace GenICam
