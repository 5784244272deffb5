/*
 * Runs tables of inputs through the text helpers: trimming, cutting at delimiters, key and value
 * lists, hex in both directions, and reading a file. Outputs are preset with a marker such as
 * "old" or dots, which shows whether a failed call cleared them or left them alone. The helpers
 * differ in this, and callers may depend on it.
 */
#include <array>
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include <kovra/Utilities.h>

#include "support/TempDir.h"
#include "support/Throws.h"

namespace Kovra::Test {
namespace {

TEST(Text, SmallConversions) {
    EXPECT_EQ(TrimLeft(" \t\n\v\f\ra b "), "a b ");
    EXPECT_EQ(TrimRight(" a b \t\n\v\f\r"), " a b");
    EXPECT_EQ(TrimLeft("  ") + TrimRight("  ") + TrimRight(""), "");
    EXPECT_EQ(itos(4294967295), "4294967295");
    // Only the space character is replaced; the tab stays.
    EXPECT_EQ(replaceSpacesWith20(" a\t  b"), "%20a\t%20%20b");
    EXPECT_THROWS_WITH(replaceSpacesWith20(nullptr), InvalidArgumentException, "Invalid inputstring");
}

TEST(Text, SubStringsAreCutAtTheWholeDelimiter) {
    const struct {
        const char* text;
        size_t index;
        const char* delimiter;
        bool found;
        const char* piece;
    } cases[] = {
        {"a||b|c||d", 1, "||", true, "b|c"}, {"a||b", 1, "||", true, "b"}, {"a||b", 2, "||", false, ""},
        {"a;;b", 1, ";", true, ""},          {"a;", 1, ";", true, ""},     {"a", 0, ";", true, "a"},
        {"", 0, ";", false, "old"},          {"a", 0, "", false, "old"},   {"a", 0, nullptr, false, "old"},
    };
    // A single bar does not end a piece when the delimiter is "||", so index 1 of "a||b|c||d" is
    // "b|c". An index past the last piece empties the output, whereas an empty text or delimiter
    // leaves it as it was.
    for (const auto& c : cases) {
        gcstring piece = "old";
        EXPECT_EQ(extractSubString(piece, c.text, c.index, c.delimiter), c.found) << c.text;
        EXPECT_EQ(piece, c.piece) << c.text;
    }
}

TEST(Text, PairsAreFoundByIndex) {
    const struct {
        const char* text;
        size_t index;
        const char* pair;
    } cases[] = {
        {"a=1; b = 2 ", 1, "b|2"}, {";;a=1,;b=2", 1, "b|2"}, {"key", 0, "key|"},        {"=v", 0, "v|"},
        {"a==b=c", 0, "a|b"},      {"a=1; ", 1, "|"},        {"a=1;", 1, "none"},       {"==;a=1", 0, "none"},
        {"a", 0, "none"},          {nullptr, 0, "none"},     {"a=1", SIZE_MAX, "none"},
    };
    // Both ';' and ',' separate pairs, and a run of them counts as one: in ";;a=1,;b=2" index 1 is
    // b. A second '=' ends the value, so "a==b=c" gives a and b. Blanks after the last separator
    // form an empty pair, but nothing at all forms none. SIZE_MAX must not wrap round to the first
    // pair.
    for (const auto& c : cases) {
        gcstring key;
        gcstring value;
        const bool found = getKeyAndValueFromString(c.text, ";,", c.index, &key, &value);
        EXPECT_EQ(found ? key + "|" + value : "none", c.pair) << &c - cases;
    }
    EXPECT_FALSE(getKeyAndValueFromString("a=1", ";", 0, nullptr, nullptr));
}

TEST(Text, PairsAreFoundByKeyUpToTheFirstBrokenOne) {
    // Keys are case-sensitive and the first match wins, so "b" passes over B=2 and gives 3, not 4.
    // The lone "=" ends the search, which is why c is not found.
    const char* const list = "a=1; B=2; b=3; b=4;=;c=5";
    gcstring value;
    EXPECT_TRUE(getValueByKeyFromString(list, ";", "b", &value));
    EXPECT_FALSE(getValueByKeyFromString(list, ";", "c", &value));
    EXPECT_FALSE(getValueByKeyFromString(list, ";", nullptr, &value));
    EXPECT_EQ(value, "3");
    // Without an output the call merely tells whether the key exists.
    EXPECT_TRUE(getValueByKeyFromString(list, ";", "a", nullptr));
}

TEST(Text, HexEncodingWritesAllOrNothing) {
    const uint8_t bytes[] = {0x01, 0xAB};
    char out[7] = "......";
    // Without a buffer the result is the room needed: four digits, one separator and the
    // terminator make 6. A buffer of 5 gets the same answer and stays untouched. On success the
    // result is the length without the terminator, 5.
    EXPECT_EQ(HexEncodeString(bytes, 2, nullptr, 99, ":"), 6U);
    EXPECT_EQ(HexEncodeString(bytes, 2, out, 5, ":"), 6U);
    EXPECT_EQ(HexEncodeString(bytes, 0, out, 6, ":"), 0U);
    EXPECT_STREQ(out, "......");
    EXPECT_EQ(HexEncodeString(bytes, 2, out, 6, ":"), 5U);
    EXPECT_STREQ(out, "01:ab");

    EXPECT_EQ(HexEncodeString(bytes, 2), "01ab");
    EXPECT_EQ(HexEncodeString(bytes, 2, ", "), "01, ab");
    EXPECT_EQ(HexEncodeString(nullptr, 2), "");
    // Two digits for each of these bytes would wrap size_t to a small number, so the size has to
    // be checked before memory is requested.
    EXPECT_THROWS_WITH(HexEncodeString(bytes, SIZE_MAX / 2 + 2), BadAllocException, "hexencoding (cbData = 9223372");
}

TEST(Text, HexDecodingSkipsAllButDigits) {
    using Bytes = std::array<uint8_t, 2>;
    const struct {
        const char* text;
        size_t result;
        Bytes bytes;
    } cases[] = {
        {"01aB", 2, {0x01, 0xAB}}, {"-0 1 xF-f!", 2, {0x01, 0xFF}}, {"012", 0, {}}, {"010203", 3, {}}, {"", 0, {}},
        {nullptr, 0, {}}};
    // The result is the number of bytes the text stands for, even when they do not fit: "010203"
    // gives 3 and writes nothing into two bytes. An odd count of digits, as in "012", gives 0.
    for (const auto& c : cases) {
        Bytes bytes{};
        EXPECT_EQ(HexDecodeString(c.text, bytes.data(), bytes.size()), c.result);
        EXPECT_EQ(bytes, c.bytes);
        EXPECT_EQ(HexDecodeString(gcstring(c.text), nullptr, 99), c.result);
    }
}

TEST(Text, AFileIsReadWholeOrNotAtAll) {
    const TempDir folder;
    const std::string text = std::string(9000, 'x') + "\r\nend";
    gcstring content = "old";
    textFileToString(folder.Write("tëxt", text).string(), content);
    EXPECT_EQ(content, text);

    const std::string name = folder.Path().string();
    // The "%s" must appear in the message as it stands, so the name may not be used as a format
    // string.
    EXPECT_THROWS_WITH(textFileToString(name + "/%s", content), RuntimeException,
                       "Failed to open file " + name + "/%s for content transfer to string.");
    EXPECT_EQ(content, "");
    // A folder, like a pipe, is not even opened.
    EXPECT_THROWS_WITH(textFileToString(name, content), RuntimeException, "Failed to open file " + name + " for");
}

}  // namespace
}  // namespace Kovra::Test
