/*
 * Tests gcstring, the text helpers Trim and ReplaceEnvironmentVariables, and the place and
 * description that GenericException carries. The gcstring tests centre on 63 characters, the
 * longest text held without allocating, and on bytes that C string functions would mistreat.
 * AllocationCounter and ScopedEnv act for the scope they stand in, so their position in a test
 * matters.
 */
#include <sstream>
#include <type_traits>

#include "Fixtures.h"
#include "support/AllocationCounter.h"
#include "support/ScopedEnv.h"

namespace Kovra::Test {
namespace {

// A std::vector moves its elements when it grows only if the move cannot throw; otherwise it
// copies them.
static_assert(std::is_nothrow_move_constructible_v<gcstring> && std::is_nothrow_move_assignable_v<gcstring>);
// A handler for std::exception does not catch these exceptions, so they need one of their own.
static_assert(!std::is_base_of_v<std::exception, GenericException>);

TEST(String, ShortTextAllocatesNothing) {
    // Made before the counter, because a std::string of this length allocates.
    const std::string longest(63, 'x');
    const AllocationCounter allocations;
    gcstring text(longest);
    gcstring copy = text;
    text = gcstring("a") + "b";
    copy = std::move(text);
    EXPECT_EQ(allocations.Count(), 0U);
}

TEST(String, SurvivesCopyMoveAndGrowthOnBothSidesOfTheInlineLimit) {
    for (const size_t length : {0U, 1U, 32U, 63U, 64U, 500U}) {
        SCOPED_TRACE(length);
        const std::string expected(length, 'x');
        gcstring original(expected);
        // Starts beyond the inline limit, so the assignment also has to replace a long text with a
        // short one.
        gcstring copy = std::string(100, 'y');
        copy = original;
        const gcstring moved = std::move(original);
        EXPECT_STREQ(moved.c_str(), expected.c_str());
        // A moved-from gcstring reads as empty, for inline and allocated text alike.
        EXPECT_STREQ(original.c_str(), "");

        // The source lies in the buffer that may be replaced as it grows.
        copy += copy;
        EXPECT_EQ(copy, expected + expected);
        copy.resize(length);
        copy.resize(length + 70, '-');
        EXPECT_STREQ(copy.c_str(), (expected + std::string(70, '-')).c_str());
    }
}

TEST(String, ComparesSearchesAndPrintsByBytes) {
    const gcstring text("a\0bab", 5);
    EXPECT_NE(text, "a");
    // Bytes compare as unsigned: 0xC3 is above 'z', though a signed char would make it negative.
    EXPECT_LT(gcstring("z"), "\xC3\xA4");
    EXPECT_EQ(text.find("ab"), 3U);
    EXPECT_EQ(text.find('a', 4), gcstring::npos);
    EXPECT_EQ(gcstring("  x").find_first_not_of(" "), 2U);
    EXPECT_TRUE(gcstring(nullptr).empty());

    std::ostringstream stream;
    stream << text;
    EXPECT_EQ(stream.str().size(), 5U);
}

TEST(String, TrimClearsTheAsciiWhiteSpaceAtTheEndsAsked) {
    // 0xA0 is not ASCII, so trimming stops there and keeps the spaces behind it.
    const std::string_view text = " \t\n\v\f\r\xA0 a \xA0\t\n\v\f\r ";
    EXPECT_EQ(GenICam::Trim(text), "\xA0 a \xA0");
    EXPECT_EQ(GenICam::Trim(text, GenICam::TextEnds::Front), "\xA0 a \xA0\t\n\v\f\r ");
    EXPECT_EQ(GenICam::Trim(text, GenICam::TextEnds::Back), " \t\n\v\f\r\xA0 a \xA0");
    EXPECT_EQ(GenICam::Trim(" \r\n", GenICam::TextEnds::Back), "");
}

TEST(String, EnvironmentVariablesAreReplacedOnce) {
    // The value contains its own reference, so scanning replaced text again would never end.
    const ScopedEnv set("KOVRA_TEST_SET", "$(KOVRA_TEST_SET)!");
    const ScopedEnv unset("KOVRA_TEST_UNSET", std::nullopt);
    gcstring text = "$(KOVRA_TEST_SET)/$(KOVRA_TEST_UNSET)/$(open";

    EXPECT_THROWS_WITH(GenICam::ReplaceEnvironmentVariables(text), RuntimeException, "'KOVRA_TEST_UNSET'");
    // The failed call left the text alone; had it replaced the first variable, this one would add
    // a second '!'.
    GenICam::ReplaceEnvironmentVariables(text, true);
    EXPECT_EQ(text, "$(KOVRA_TEST_SET)!/$(KOVRA_TEST_UNSET)/$(open");
}

TEST(Exception, CarriesItsPlaceAndCutsALongDescription) {
    // The throw has to stay two lines below this one.
    const unsigned line = __LINE__ + 2;
    try {
        GENICAM_THROW(TimeoutException, "%d %s", 7, std::string(3000, 'x').c_str());
    } catch (const GenericException& exception) {
        // The limit is 2047 characters: "7 " and 2045 of the 3000.
        EXPECT_EQ(exception.GetDescription(), "7 " + std::string(2045, 'x'));
        EXPECT_THAT(exception.GetSourceFileName(), testing::EndsWith("StringTest.cpp"));
        EXPECT_EQ(exception.GetSourceLine(), line);
    }
}

}  // namespace
}  // namespace Kovra::Test
