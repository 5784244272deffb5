/*
 * Converts between UTF-8 and UTF-16, by single code points or by whole strings that end in a zero.
 * Convert serves both directions: TakeCodePoint reads a code point and advances the source, Encode
 * turns it into units, and the loop ends once the zero has been converted too. The unit types
 * select the overloads. Sizes are in bytes, not units. ConvertToHeap runs Convert twice, first to
 * measure and then to fill a block from malloc, which has to be released with free.
 */
#include "runtime/Unicode.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <cstdlib>

namespace Kovra {
namespace {

constexpr char32_t kHighSurrogate = 0xD800;
constexpr char32_t kLowSurrogate = 0xDC00;
constexpr char32_t kFirstPair = 0x10000;
constexpr char32_t kLastCodePoint = 0x10FFFF;

// By the number of continuation bytes.
struct Utf8Form {
    // A lead byte has this form if its bits under leadMask equal leadBits. The smallest code point
    // that needs the form is in lowest.
    uint8_t leadMask;
    uint8_t leadBits;
    char32_t lowest;
};
constexpr std::array<Utf8Form, 4> kUtf8Forms = {
    {{0x80, 0x00, 0}, {0xE0, 0xC0, 0x80}, {0xF0, 0xE0, 0x800}, {0xF8, 0xF0, kFirstPair}}};

// Returns the length of the sequence, or 0 if it is invalid.
int DecodeValid(const char* text, char32_t& codePoint) {
    const auto lead = static_cast<uint8_t>(text[0]);
    const auto* form = std::find_if(kUtf8Forms.begin(), kUtf8Forms.end(),
                                    [lead](const Utf8Form& f) { return (lead & f.leadMask) == f.leadBits; });
    if (form == kUtf8Forms.end()) {
        return 0;
    }
    const int length = static_cast<int>(form - kUtf8Forms.begin()) + 1;
    // For E2 82 AC this starts with 0xE2 - 0xE0 = 2; the loop makes it 0x82 and then 0x20AC, the
    // euro sign.
    codePoint = lead - form->leadBits;
    for (int i = 1; i < length; ++i) {
        const auto byte = static_cast<uint8_t>(text[i]);
        // The closing zero of a string fails this test too, so a sequence cut short is not read
        // past its end.
        if ((byte & 0xC0) != 0x80) {
            return 0;
        }
        codePoint = codePoint << 6 | (byte & 0x3FU);
    }
    // Refuses overlong forms: C0 80 decodes to 0, which is below the 0x80 that two bytes start at.
    return codePoint >= form->lowest && codePoint <= kLastCodePoint ? length : 0;
}

// Each half covers 1024 values, so the low ten bits are cleared: 0xDBFF becomes 0xD800.
bool IsSurrogate(char32_t unit, char32_t half) { return (unit & ~char32_t{0x3FF}) == half; }

char32_t TakeCodePoint(const char*& text) {
    int consumed = 0;
    const char32_t codePoint = DecodeUtf8CodePoint(text, consumed);
    text += consumed;
    return codePoint;
}

char32_t TakeCodePoint(const char16_t*& text) {
    const char32_t unit = *text++;
    // A low surrogate without a high one before it also leaves here, unchanged.
    if (!IsSurrogate(unit, kHighSurrogate)) {
        return unit;
    }
    // The second unit is consumed only if it completes the pair, so a closing zero is still there
    // for the next call. D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
    return IsSurrogate(*text, kLowSurrogate) ? kFirstPair + ((unit - kHighSurrogate) << 10) + (*text++ - kLowSurrogate)
                                             : U'?';
}

// Both return the number of units.
int Encode(char32_t codePoint, std::array<char, 4>& units) { return EncodeUtf8CodePoint(codePoint, units.data(), 4); }

int Encode(char32_t codePoint, std::array<char16_t, 4>& units) {
    if (codePoint < kFirstPair) {
        units[0] = static_cast<char16_t>(codePoint);
        return 1;
    }
    units[0] = static_cast<char16_t>(kHighSurrogate + ((codePoint - kFirstPair) >> 10));
    // The offset 0x10000 has no bits among the low ten, so it need not be subtracted here.
    units[1] = static_cast<char16_t>(kLowSurrogate + (codePoint & 0x3FF));
    return 2;
}

template <class From, class To>
int Convert(const From* source, To* out, int size) {
    if (source == nullptr || size < 0) {
        return -1;
    }
    int64_t total = 0;
    char32_t codePoint = 0;
    do {
        codePoint = TakeCodePoint(source);
        std::array<To, 4> units{};
        const int count = Encode(codePoint, units);
        total += count * int64_t{sizeof(To)};
        if (out != nullptr) {
            if (total > size) {
                return -2;
            }
            out = std::copy_n(units.begin(), count, out);
            // Once the buffer is exactly full, the rest is only counted: "abc" to UTF-8 with size
            // 2 stores "ab" and returns 4, the bytes needed with the zero. A code point that would
            // cross the end returns -2 above.
            out = total < size ? out : nullptr;
        }
    } while (codePoint != 0);
    return total <= INT_MAX ? static_cast<int>(total) : -1;
}

template <class To, class From>
To* ConvertToHeap(const From* source) {
    const int size = Convert<From, To>(source, nullptr, 0);
    // A null source measures as -1 and so gives null, as does a failed allocation.
    auto* text = size > 0 ? static_cast<To*>(std::malloc(size)) : nullptr;
    if (text != nullptr) {
        Convert(source, text, size);
    }
    return text;
}

}  // namespace

char32_t DecodeUtf8CodePoint(const char* text, int& consumed, bool* valid) {
    char32_t codePoint = 0;
    const int length = DecodeValid(text, codePoint);
    if (valid != nullptr) {
        *valid = length > 0;
    }
    consumed = std::max(length, 1);
    // An invalid byte becomes a lone low surrogate, 0xFF for example 0xDCFF. Only that byte is
    // consumed, so decoding resumes right behind it.
    return length > 0 ? codePoint : kLowSurrogate + static_cast<uint8_t>(text[0]);
}

int EncodeUtf8CodePoint(char32_t codePoint, char* out, int room) {
    if (codePoint > kLastCodePoint) {
        return -2;
    }
    // The lowest values ascend, so the number of them that codePoint reaches is the length: 0x20AC
    // reaches 0, 0x80 and 0x800, which makes 3.
    const auto length = static_cast<int>(std::count_if(
        kUtf8Forms.begin(), kUtf8Forms.end(), [codePoint](const Utf8Form& form) { return codePoint >= form.lowest; }));
    if (out == nullptr) {
        return length;
    }
    if (room < length) {
        return -1;
    }
    // Filled from the back, six bits at a time. 0x20AC puts down AC and 82, and the 2 that is left
    // goes into the lead byte E2.
    for (int i = length - 1; i > 0; --i) {
        out[i] = static_cast<char>(0x80 | (codePoint & 0x3F));
        codePoint >>= 6;
    }
    out[0] = static_cast<char>(kUtf8Forms[length - 1].leadBits | codePoint);
    return length;
}

int ConvertUtf8ToUtf16(const char* source, char16_t* out, int size) { return Convert(source, out, size); }

int ConvertUtf16ToUtf8(const char16_t* source, char* out, int size) { return Convert(source, out, size); }

char16_t* Utf8ToUtf16(const char* source) { return ConvertToHeap<char16_t>(source); }

char* Utf16ToUtf8(const char16_t* source) { return ConvertToHeap<char>(source); }

}  // namespace Kovra
