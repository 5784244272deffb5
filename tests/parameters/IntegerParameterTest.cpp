/*
 * Writes integer parameters against node maps built in memory and reads back what the node then
 * holds. The table tests build a fresh node for each row from its minimum, maximum and increment.
 * Their rows cover rounding to the increment, percentages of the range, and limits spanning all of
 * int64_t, where max - min overflows a signed 64-bit integer.
 */
#include <cstdint>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include <kovra/IntegerParameter.h>

#include "support/NodeMaps.h"

namespace Kovra::Test {
namespace {

constexpr int64_t kLowest = std::numeric_limits<int64_t>::min();
constexpr int64_t kHighest = std::numeric_limits<int64_t>::max();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

struct Limits {
    int64_t min;
    int64_t max;
    int64_t inc;
};

// The node N starts at its minimum and takes its increment from a second node, Inc. The map must
// be declared before the parameter: members are initialised in that order, and the parameter
// dereferences the map.
struct Integer {
    explicit Integer(const Limits& limits)
        : map(MakeNodeMap(IntegerXml("Inc", limits.inc) +
                          IntegerXml("N", limits.min,
                                     "<Min>" + std::to_string(limits.min) + "</Min><Max>" + std::to_string(limits.max) +
                                         "</Max><pInc>Inc</pInc>"))) {}

    NodeMapPtr map;
    CIntegerParameter parameter{*map, "N"};
};

// Steps count from the minimum, not from zero: from -9 by 4 they are -9, -5 and -1, so -4 goes up
// to -1 and down to -5. A tie goes up, as 6 does between 4 and 8. Over the full range by 10,
// kHighest lies 5 past the last step, so even rounding up ends at kHighest - 5.
TEST(IntegerParameter, CorrectionLandsOnTheIncrement) {
    const struct {
        Limits limits;
        int64_t asked;
        int64_t up;
        int64_t down;
        int64_t nearest;
    } cases[] = {
        {{0, 100, 5}, 7, 10, 5, 5},
        {{0, 100, 5}, 8, 10, 5, 10},
        {{0, 100, 5}, 10, 10, 10, 10},
        {{0, 100, 5}, -3, 0, 0, 0},
        {{0, 100, 5}, 103, 100, 100, 100},
        {{0, 100, 4}, 6, 8, 4, 8},
        {{-9, 11, 4}, -4, -1, -5, -5},
        {{0, 100, 0}, 7, 7, 7, 7},
        {{0, 100, -5}, 7, 7, 7, 7},
        {{kLowest, kHighest, 1}, kHighest, kHighest, kHighest, kHighest},
        {{kLowest, kHighest, 10}, 0, 2, -8, 2},
        {{kLowest, kHighest, 10}, kHighest, kHighest - 5, kHighest - 5, kHighest - 5},
        {{kLowest, kHighest, kHighest}, 5, kHighest - 1, -1, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.asked << " in steps of " << c.limits.inc);
        Integer integer(c.limits);
        const auto written = [&](EIntegerValueCorrection correction) {
            integer.parameter.SetValue(c.asked, correction);
            return integer.parameter.GetValue();
        };
        EXPECT_EQ(written(IntegerValueCorrection_Up), c.up);
        EXPECT_EQ(written(IntegerValueCorrection_Down), c.down);
        EXPECT_EQ(written(IntegerValueCorrection_Nearest), c.nearest);
        // A correction outside the enumeration rounds down.
        EXPECT_EQ(written(static_cast<EIntegerValueCorrection>(7)), c.down);
    }
}

// Our own nodes never report an increment below 1, but a plug-in may bring nodes of its own.
class ForeignInteger : public CIntegerParameter, public GenApi::INode {
public:
    // The base is a copy of the storage's parameter, so values land in the storage's node; only
    // the increment differs.
    ForeignInteger(const CIntegerParameter& storage, int64_t inc) : CIntegerParameter(storage), m_inc(inc) {}

    int64_t GetInc() override { return m_inc; }

    gcstring GetName() const override { return {}; }
    gcstring GetDisplayName() const override { return {}; }
    gcstring GetToolTip() const override { return {}; }
    gcstring GetDescription() const override { return {}; }
    GenApi::INode* GetAlias() const override { return nullptr; }
    GenApi::CallbackHandle RegisterCallback(GenApi::CNodeCallback*) override { return {}; }
    bool DeregisterCallback(GenApi::CallbackHandle) override { return false; }

private:
    int64_t m_inc;
};

TEST(IntegerParameter, AReportedIncrementBelowOneCountsAsOne) {
    for (const int64_t inc : {int64_t{0}, int64_t{-5}, kLowest}) {
        const Integer storage({0, 100, 1});
        ForeignInteger node(storage.parameter, inc);
        // The cast hands over the INode side, from which the parameter has to find the integer
        // interface.
        CIntegerParameter parameter(static_cast<GenApi::INode*>(&node));
        parameter.SetValue(7, IntegerValueCorrection_Down);
        EXPECT_EQ(parameter.GetValue(), 7) << inc;
        parameter.SetValuePercentOfRange(33);
        EXPECT_EQ(parameter.GetValue(), 33) << inc;
    }
}

TEST(IntegerParameter, TheNodeHasTheLastWord) {
    Integer integer({0, 99, 5});
    EXPECT_THROW(integer.parameter.SetValue(7, IntegerValueCorrection_None), OutOfRangeException);
    // 98 is below the maximum of 99, but its next step up is 100. The write throws instead of
    // settling for 95.
    EXPECT_THROW(integer.parameter.SetValue(98, IntegerValueCorrection_Up), OutOfRangeException);
    EXPECT_EQ(integer.parameter.GetValue(), 0);
}

// Halves between integers round away from zero: 50 % of 0 to 255 is 127.5 and gives 128, while
// -2.5 gives -3. Percentages beyond 0 to 100 end at the limits, and NaN counts as the minimum.
TEST(IntegerParameter, APercentageWritesTheNearestStep) {
    const struct {
        Limits limits;
        double percent;
        int64_t written;
    } cases[] = {
        {{0, 255, 1}, 50, 128},
        {{-5, 0, 1}, 50, -3},
        {{0, 100, 10}, 25, 30},
        {{0, 100, 10}, 24, 20},
        {{10, 20, 1}, -5, 10},
        {{10, 20, 1}, 150, 20},
        {{10, 20, 1}, -kInfinity, 10},
        {{10, 20, 1}, kInfinity, 20},
        {{-20, 20, 1}, std::numeric_limits<double>::quiet_NaN(), -20},
        {{kLowest, kHighest, 1}, 50, 0},
        {{kLowest, kHighest, 1}, 75, int64_t{1} << 62},
        {{kHighest - 10, kHighest, 1}, 99, kHighest},
    };
    for (const auto& c : cases) {
        Integer integer(c.limits);
        // Moves the value off the minimum, where it starts; otherwise the rows that expect the
        // minimum would pass without any write.
        integer.parameter.SetValue(c.limits.min + c.limits.inc);
        integer.parameter.SetValuePercentOfRange(c.percent);
        EXPECT_EQ(integer.parameter.GetValue(), c.written) << c.percent << " % from " << c.limits.min;
    }
}

// A range of a single value reads as 100. With the limits reversed the percentage still runs from
// min to max: from 10 to 0, the value 5 is 50 and 20 is clamped to 0.
TEST(IntegerParameter, TheValueReadsAsAPercentageOfAnyRange) {
    const struct {
        Limits limits;
        int64_t value;
        double percent;
    } cases[] = {
        {{0, 200, 1}, 50, 25},
        {{-100, 100, 1}, -100, 0},
        {{5, 5, 1}, 5, 100},
        {{0, 200, 1}, -1, 0},
        {{0, 200, 1}, 201, 100},
        {{kLowest, kHighest, 1}, 0, 50},
        {{kHighest - 4, kHighest, 1}, kHighest - 3, 25},
        {{10, 0, 1}, 5, 50},
        {{10, 0, 1}, 20, 0},
        {{10, 0, 1}, -5, 100},
    };
    for (const auto& c : cases) {
        Integer integer(c.limits);
        // Passing false skips the check of the limits, so that values such as 201 in 0 to 200 can
        // be stored at all.
        integer.parameter.SetValue(c.value, false);
        EXPECT_EQ(integer.parameter.GetValuePercentOfRange(), c.percent) << c.value;
    }
}

TEST(IntegerParameter, TheLimitsCanBeWritten) {
    Integer integer({-4, 12, 4});
    // The maximum comes first because the node already starts at its minimum.
    EXPECT_TRUE(integer.parameter.TrySetToMaximum());
    EXPECT_EQ(integer.parameter.GetValue(), 12);
    EXPECT_TRUE(integer.parameter.TrySetToMinimum());
    EXPECT_EQ(integer.parameter.GetValue(), -4);
}

}  // namespace
}  // namespace Kovra::Test
