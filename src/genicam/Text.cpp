/*
 * Turns text into numbers and booleans without consulting the locale, and cuts it into pieces that
 * are views of the caller's characters, not copies. The signed, float and boolean parsers trim
 * blanks first, and a number counts only if the whole remaining text belongs to it.
 */
#include "genicam/Text.h"

#include <algorithm>
#include <charconv>

namespace GenICam {
namespace {

bool IsBlank(char character) { return character == ' ' || (character >= '\t' && character <= '\r'); }

template <class Number, class... Base>
std::optional<Number> ParseWhole(std::string_view text, Base... base) {
    Number number{};
    const char* const end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, number, base...);
    // "12a" stops before the end and gives nothing, as do empty text and a number out of range.
    return result.ec == std::errc() && result.ptr == end ? std::optional(number) : std::nullopt;
}

// std::from_chars takes no leading plus. "+-5" stays whole and so fails, where stripping would
// make it -5.
std::string_view WithoutPlus(std::string_view text) {
    return text.starts_with('+') && !text.starts_with("+-") ? text.substr(1) : text;
}

}  // namespace

std::string_view Trim(std::string_view text, TextEnds ends) {
    while (ends != TextEnds::Back && !text.empty() && IsBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (ends != TextEnds::Front && !text.empty() && IsBlank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

std::string_view TakeUntil(std::string_view& rest, char separator) {
    const std::string_view taken = rest.substr(0, rest.find(separator));
    // Without a separator everything is taken, and the minimum stops the removal at the end: "a"
    // removes 1, not 2.
    rest.remove_prefix(std::min(taken.size() + 1, rest.size()));
    return taken;
}

bool RemoveHexPrefix(std::string_view& text) {
    const bool found = text.starts_with("0x") || text.starts_with("0X");
    text.remove_prefix(found ? 2 : 0);
    return found;
}

std::optional<uint64_t> ParseDigits(std::string_view text, int base) { return ParseWhole<uint64_t>(text, base); }

std::optional<int64_t> ParseInteger(std::string_view text) {
    text = WithoutPlus(Trim(text));
    if (RemoveHexPrefix(text)) {
        // The unsigned result is converted to signed, so "0xFFFFFFFFFFFFFFFF" gives -1. A minus
        // before the prefix fails.
        return ParseDigits(text, 16);
    }
    return ParseWhole<int64_t>(text, 10);
}

std::optional<double> ParseFloat(std::string_view text) { return ParseWhole<double>(WithoutPlus(Trim(text))); }

std::optional<bool> ParseBoolean(std::string_view text) {
    static constexpr Keyword<bool> kWords[] = {{"1", true}, {"0", false}, {"true", true}, {"false", false}};
    return ParseKeyword(Trim(text), kWords);
}

}  // namespace GenICam
