/*
 * Covers conversion between UTF-8 and UTF-16, for whole strings, caller-supplied buffers and
 * single code points. Invalid input does not stop a conversion: a bad UTF-8 byte becomes 0xDC00
 * plus its value, and a lone high surrogate becomes "?" on the way back. Buffer sizes and results
 * are in bytes for both encodings.
 */
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "runtime/Unicode.h"

namespace Kovra::Test {
namespace {

// Takes over a string that the converter allocated and releases it with free. The text must not be
// null, so the null case is compared directly.
template <class Unit>
std::basic_string<Unit> Adopt(Unit* text) {
    std::basic_string<Unit> copy = text;
    std::free(text);
    return copy;
}

TEST(Unicode, ValidTextsConvertBothWays) {
    // These code points lie on both sides of the steps from one to two, three and four bytes, and
    // at the upper end of Unicode.
    const char* const utf8 = "\x7F\u0080\u07FF\u0800\uFFFF\U00010000\U0001F600\U0010FFFF";
    const char16_t* const utf16 = u"\x7F\u0080\u07FF\u0800\uFFFF\U00010000\U0001F600\U0010FFFF";
    EXPECT_EQ(Adopt(Utf8ToUtf16(utf8)), utf16);
    EXPECT_EQ(Adopt(Utf16ToUtf8(utf16)), utf8);
    EXPECT_EQ(Adopt(Utf8ToUtf16("")), u"");
    EXPECT_EQ(Utf8ToUtf16(nullptr), nullptr);
}

TEST(Unicode, EachInvalidByteBecomesOneLowSurrogate) {
    const struct {
        const char* utf8;
        std::u16string utf16;
    } cases[] = {
        {"\xFF", {0xDCFF}},
        {"\xC3\x41", {0xDCC3, 0x41}},
        {"\xE2\x82", {0xDCE2, 0xDC82}},                          // cut short
        {"\xC1\xBF", {0xDCC1, 0xDCBF}},                          // longer than needed
        {"\xE0\x9F\xBF", {0xDCE0, 0xDC9F, 0xDCBF}},              // the same
        {"\xF0\x8F\xBF\xBF", {0xDCF0, 0xDC8F, 0xDCBF, 0xDCBF}},  // the same
        {"\xF4\x90\x80\x80", {0xDCF4, 0xDC90, 0xDC80, 0xDC80}},  // beyond Unicode
    };
    // Only the offending byte is replaced: after 0xC3 the letter 0x41 is read afresh and kept.
    for (const auto& c : cases) {
        EXPECT_EQ(Adopt(Utf8ToUtf16(c.utf8)), c.utf16);
        int consumed = 0;
        bool valid = true;
        DecodeUtf8CodePoint(c.utf8, consumed, &valid);
        EXPECT_FALSE(valid);
    }
}

TEST(Unicode, LoneSurrogates) {
    EXPECT_EQ(Adopt(Utf8ToUtf16("\xED\xA0\x80")), std::u16string{0xD800});
    // The lone low surrogate 0xDCFF is written in three-byte form, not turned back into the byte
    // 0xFF.
    EXPECT_EQ(Adopt(Utf16ToUtf8(std::u16string{0xD800, u'a', 0xDCFF, 0xDBFF}.c_str())), "?a\xED\xB3\xBF?");
}

TEST(Unicode, AShortBufferIsNeverOverrun) {
    const struct {
        const char* source;
        int size;
        int result;
        std::u16string buffer;
    } cases[] = {
        {"abc", 8, 8, {u'a', u'b', u'c', 0, u'.'}}, {"abc", 6, 8, u"abc.."},  {"abc", 7, -2, u"abc.."},
        {"a\U0001F600", 4, -2, u"a...."},           {"abc", 0, -2, u"....."}, {"abc", -1, -1, u"....."},
    };
    // "abc" and its terminator take 8 bytes. With 6 the text fits without a terminator and the
    // result is still 8, so a result above the size means an unterminated buffer. A surrogate pair
    // is not split: with 4 bytes only the "a" is written.
    for (const auto& c : cases) {
        std::u16string buffer = u".....";
        EXPECT_EQ(ConvertUtf8ToUtf16(c.source, buffer.data(), c.size), c.result) << c.size;
        EXPECT_EQ(buffer, c.buffer) << c.size;
    }
    char bytes[2];
    EXPECT_EQ(ConvertUtf16ToUtf8(u"\u20AC", nullptr, 0), 4);
    EXPECT_EQ(ConvertUtf16ToUtf8(u"\u20AC", bytes, 2), -2);
    // Here -1 means too little room and -2 an invalid code point, unlike the -2 for a short buffer
    // above.
    EXPECT_EQ(EncodeUtf8CodePoint(0x20AC, bytes, 2), -1);
    EXPECT_EQ(EncodeUtf8CodePoint(0x110000, nullptr, 0), -2);
}

}  // namespace
}  // namespace Kovra::Test
