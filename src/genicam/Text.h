#pragma once

/// \file
/// Values from text, the same in descriptions, formulas and FromString, and in every locale.

#include <cstdint>
#include <optional>
#include <string_view>
#include <type_traits>

#include <genicam/String.h>

namespace GenICam {

/// Removes from \p rest everything up to and including the first \p separator, and returns what stood before that.
std::string_view TakeUntil(std::string_view& rest, char separator);

/// Whether \p text began with "0x" or "0X", which is then removed.
bool RemoveHexPrefix(std::string_view& text);

/// Digits only: no sign, prefix or blank.
std::optional<uint64_t> ParseDigits(std::string_view text, int base);

/// Decimal, or hexadecimal after "0x", where all 64 bits may be given.
std::optional<int64_t> ParseInteger(std::string_view text);

std::optional<double> ParseFloat(std::string_view text);

template <class Number>
std::optional<Number> ParseNumber(std::string_view text) {
    if constexpr (std::is_integral_v<Number>) {
        return ParseInteger(text);
    } else {
        return ParseFloat(text);
    }
}

/// "true", "false", "1" or "0".
std::optional<bool> ParseBoolean(std::string_view text);

/// One row of a table that gives meaning to words.
template <class Value>
struct Keyword {
    std::string_view word;
    Value value;
};

/// The way a description says yes or no.
inline constexpr Keyword<bool> kYesNo[] = {{"No", false}, {"Yes", true}};

template <class Value, size_t Count>
std::optional<Value> ParseKeyword(std::string_view text, const Keyword<Value> (&keywords)[Count]) {
    for (const Keyword<Value>& keyword : keywords) {
        if (keyword.word == text) {
            return keyword.value;
        }
    }
    return std::nullopt;
}

}  // namespace GenICam
