/*
 * Covers number handling in float parameters: correction of out-of-range values, percentages of a
 * range, limits and the integer alias. Most tests build a Float, which imposes the wanted limits
 * on a node that declares none, then write through the parameter and read back. The expected
 * values are compared exactly, so the inputs are chosen to have exact results.
 */
#include <limits>

#include <gtest/gtest.h>

#include <kovra/FloatParameter.h>

#include "support/NodeMaps.h"

namespace Kovra::Test {
namespace {

constexpr double kHighest = std::numeric_limits<double>::max();
constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr double kNotANumber = std::numeric_limits<double>::quiet_NaN();

struct Float {
    // The limits are passed on unchecked, so a test can ask for an inverted range such as 8 to 0.
    // The node's value starts at 3.
    Float(double min, double max) {
        parameter.ImposeMin(min);
        parameter.ImposeMax(max);
    }

    NodeMapPtr map = MakeNodeMap("<Float Name='F'><Value>3</Value></Float>");
    CFloatParameter parameter{*map, "F"};
};

TEST(FloatParameter, OnlyClippingChangesAValue) {
    Float number(0, 10);
    const struct {
        double asked;
        // Infinity is clipped like an ordinary large number, and 5.25 inside the range must come
        // back unchanged.
        double written;
    } cases[] = {{12.5, 10}, {-1, 0}, {5.25, 5.25}, {kInfinity, 10}};
    for (const auto& c : cases) {
        number.parameter.SetValue(c.asked, FloatValueCorrection_ClipToRange);
        EXPECT_EQ(number.parameter.GetValue(), c.written);
    }
    EXPECT_THROW(number.parameter.SetValue(12.5, FloatValueCorrection_None), OutOfRangeException);
    // A correction value other than ClipToRange must not clip either.
    EXPECT_THROW(number.parameter.SetValue(12.5, static_cast<EFloatValueCorrection>(1)), OutOfRangeException);
}

TEST(FloatParameter, PercentagesConvertBothWaysInAnyRange) {
    // For -4 to 4, 75 % gives -4 + 0.75 * 8 = 2. Percentages beyond 0 and 100 are clipped, so -5
    // writes the minimum. A range of zero width reads as 100 whatever was asked. In the last case
    // the maximum minus the minimum overflows to infinity, so the conversion can't rely on that
    // difference.
    const struct {
        double min;
        double max;
        double percent;
        double value;
        double readBack;
    } cases[] = {
        {0, 8, 25, 2, 25},        {-4, 4, 75, 2, 75},        {1, 8, -5, 1, 0},   {1, 8, 150, 8, 100},
        {1, 8, -kInfinity, 1, 0}, {1, 8, kInfinity, 8, 100}, {5, 5, 30, 5, 100}, {-kHighest, kHighest, 50, 0, 50},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.percent << " % from " << c.min);
        Float number(c.min, c.max);
        number.parameter.SetValuePercentOfRange(c.percent);
        EXPECT_EQ(number.parameter.GetValue(), c.value);
        EXPECT_EQ(number.parameter.GetValuePercentOfRange(), c.readBack);
    }
}

TEST(FloatParameter, TheValueReadsAsAPercentageOfAnyRange) {
    // In the inverted range 8 to 0, the value 2 lies (2 - 8) / (0 - 8) = 75 % of the way. There 9
    // lies before the start and reads as 0, while -1 lies past the end and reads as 100.
    const struct {
        double min;
        double max;
        double value;
        double percent;
    } cases[] = {{0, 8, 9, 100}, {0, 8, -1, 0}, {8, 0, 2, 75}, {8, 0, 9, 0}, {8, 0, -1, 100}};
    for (const auto& c : cases) {
        Float number(c.min, c.max);
        // Written without verification, since several of the values lie outside the range.
        number.parameter.SetValue(c.value, false);
        EXPECT_EQ(number.parameter.GetValuePercentOfRange(), c.percent) << c.value << " from " << c.min;
    }
}

TEST(FloatParameter, WhatIsNotANumberIsRefusedAndLeavesTheValue) {
    // Comparisons with NaN are false, so clipping by comparison alone would let it through. The
    // initial 3 must survive both attempts.
    Float number(0, 10);
    EXPECT_THROW(number.parameter.SetValuePercentOfRange(kNotANumber), OutOfRangeException);
    EXPECT_THROW(number.parameter.SetValue(kNotANumber, FloatValueCorrection_ClipToRange), OutOfRangeException);
    EXPECT_EQ(number.parameter.GetValue(), 3);
}

TEST(FloatParameter, TheLimitsCanBeWritten) {
    Float number(-1.5, 4.5);
    EXPECT_TRUE(number.parameter.TrySetToMaximum());
    EXPECT_EQ(number.parameter.GetValue(), 4.5);
    EXPECT_TRUE(number.parameter.TrySetToMinimum());
    EXPECT_EQ(number.parameter.GetValue(), -1.5);
}

TEST(FloatParameter, OnlyAnIntegerAliasLeavesTheAlternativeAttached) {
    const NodeMapPtr map = MakeNodeMap(R"(
        <Integer Name="Raw"><Value>0</Value></Integer>
        <Integer Name="Other"><Value>0</Value></Integer>
        <Float Name="Plain"><Value>0</Value></Float>
        <Float Name="WithInteger"><pAlias>Raw</pAlias><Value>0</Value></Float>
        <Float Name="WithFloat"><pAlias>Plain</pAlias><Value>0</Value></Float>)");
    const auto alternativeOf = [&](const char* name) {
        // Attached to Other beforehand, so the answer none proves that the call detached it rather
        // than left it alone.
        CIntegerParameter alternative(*map, "Other");
        CFloatParameter(*map, name).GetAlternativeIntegerRepresentation(alternative);
        return alternative.GetInfoOrDefault(ParameterInfo_Name, "none");
    };
    EXPECT_EQ(alternativeOf("WithInteger"), "Raw");
    EXPECT_EQ(alternativeOf("WithFloat"), "none");
    EXPECT_EQ(alternativeOf("Plain"), "none");
    // Here the float parameter itself has no node, and the call must detach the alternative
    // without throwing.
    EXPECT_EQ(alternativeOf("Missing"), "none");
}

}  // namespace
}  // namespace Kovra::Test
