#include <algorithm>
#include <cstdint>
#include <exception>
#include <span>
#include <string>
#include <string_view>

#include <kovra/Utilities.h>

namespace Kovra {
namespace {

constexpr std::string_view kDigits = "0123456789abcdef";

// -1 for anything but a digit.
int DigitValue(char character) {
    const size_t value =
        kDigits.find(character >= 'A' && character <= 'F' ? static_cast<char>(character - 'A' + 'a') : character);
    return value != std::string_view::npos ? static_cast<int>(value) : -1;
}

size_t Decode(std::string_view text, uint8_t* out, size_t outSize) {
    const size_t digitCount = std::count_if(text.begin(), text.end(), [](char c) { return DigitValue(c) >= 0; });
    if (digitCount % 2 != 0) {
        return 0;
    }
    if (out != nullptr && outSize >= digitCount / 2) {
        int high = -1;
        for (const char character : text) {
            const int value = DigitValue(character);
            if (high < 0) {
                high = value;
            } else if (value >= 0) {
                *out++ = static_cast<uint8_t>(high << 4 | value);
                high = -1;
            }
        }
    }
    return digitCount / 2;
}

}  // namespace

size_t HexEncodeString(const void* data, size_t size, char* out, size_t outSize, const char* separator) {
    if (data == nullptr || size == 0) {
        return 0;
    }
    const std::string_view between = separator != nullptr ? separator : "";
    if (size > (SIZE_MAX - 1) / (between.size() + 2)) {
        return SIZE_MAX;
    }
    const size_t length = (between.size() + 2) * size - between.size();
    if (out == nullptr || outSize <= length) {
        return length + 1;
    }
    std::string_view before;
    for (const uint8_t byte : std::span(static_cast<const uint8_t*>(data), size)) {
        out = std::copy(before.begin(), before.end(), out);
        *out++ = kDigits[byte >> 4];
        *out++ = kDigits[byte & 0xF];
        before = between;
    }
    *out = '\0';
    return length;
}

gcstring HexEncodeString(const void* data, size_t size, const char* separator) try {
    std::string buffer(HexEncodeString(data, size, nullptr, 0, separator), '\0');
    return {buffer.data(), HexEncodeString(data, size, buffer.data(), buffer.size(), separator)};
} catch (const std::exception&) {
    GENICAM_THROW(BadAllocException, "Out of memory when allocating string for hexencoding (cbData = %zu)", size);
}

size_t HexDecodeString(const char* text, void* out, size_t outSize) {
    return text != nullptr ? Decode(text, static_cast<uint8_t*>(out), outSize) : 0;
}

size_t HexDecodeString(const gcstring& text, void* out, size_t outSize) {
    return HexDecodeString(text.c_str(), out, outSize);
}

}  // namespace Kovra
