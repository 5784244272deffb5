/*
 * Checks the helpers that write into a node map from outside: one takes a text of key=value pairs,
 * the others exchange a group of priority nodes with the operating system's thread priorities. The
 * pair tests look at the nodes or at the port's memory behind them. The priority tests build small
 * groups whose node names share the prefix passed to the helper.
 */
#include <future>
#include <string>

#include <gtest/gtest.h>

#include <kovra/NodeMapTools.h>
#include <kovra/ThreadPriority.h>

#include "Features.h"
#include "support/Throws.h"

namespace Kovra::Test {
namespace {

class KeyValueText : public testing::Test, public Features {
protected:
    void Set(const char* text) { SetGenICamNodeValuesFromKeyValueStr(map.get(), text); }
};

TEST_F(KeyValueText, PairsAreWrittenInOrderAndConvertedByTheirNodes) {
    Set(nullptr);
    // Width keeps the later of its first two values. The lone == has no key, and the Width=32
    // behind it is not written.
    Set("Width=8 Gain=1.5   PixelFormat=Mono8 Width=16 == Width=32");
    EXPECT_EQ(width(), 16);
    EXPECT_EQ(gain(), 1.5);
    EXPECT_EQ(*format, "Mono8");

    // The second Name has no value, so it overwrites "left" with an empty text.
    Set("Name=left Name");
    EXPECT_EQ(name(), "");

    // With a write-only port the node can't be read back, so the result is checked in the port's
    // memory.
    port.access = GenApi::WO;
    Set("Width=20");
    EXPECT_EQ(port.memory[kWidth], 20);
}

TEST_F(KeyValueText, AFailureNamesThePairVerbatimAndKeepsWhatWasWritten) {
    // The pair holds printf directives, which must appear in the message as typed. Width=8 has
    // been written by then, and Width=16 is not reached.
    EXPECT_THROWS_WITH(Set("Width=8 %s%n=%n%s Width=16"), RuntimeException,
                       "Failed to set GenICam node value (key=%s%n;value=%n%s)");
    EXPECT_THROWS_WITH(Set("Root=1"), RuntimeException, "(key=Root;value=1)");
    EXPECT_THROW(Set("Width=3"), OutOfRangeException);
    port.access = GenApi::RO;
    EXPECT_THROWS_WITH(Set("Width=4"), RuntimeException, "(key=Width;value=4)");
    // The 8 from the first call survives all the refused writes after it.
    EXPECT_EQ(width(), 8);
}

struct PriorityGroup {
    PriorityGroup(int min, int max, const std::string& valueNode)
        : map(MakeNodeMap(IntegerXml("Grab_Min", min) + IntegerXml("Grab_Max", max) + IntegerXml("Grab_Override", 0) +
                          valueNode)) {}

    CIntegerParameter operator[](const char* name) const { return {*map, name}; }
    void Apply() const { SetNodemapRTThreadPriority(map.get(), "Grab", GetCurrentThreadHandle()); }

    NodeMapPtr map;
};

const std::string kValue = R"(
    <Integer Name="Grab_Value"><Value>1</Value><pMin>Grab_Min</pMin><pMax>Grab_Max</pMax></Integer>)";
// Writes to Grab_Value pass through to Stored, where the test can read them; a Stored of -1 means
// that nothing was written.
const std::string kUnreadableValue = R"(
    <Integer Name="Stored"><Value>-1</Value></Integer>
    <Integer Name="Grab_Value">
        <ImposedAccessMode>WO</ImposedAccessMode><pValue>Stored</pValue><pMin>Grab_Min</pMin><pMax>Grab_Max</pMax>
    </Integer>)";

TEST(PriorityNodes, SetupOffersWhatTheProcessMayUseAndChoosesTheMiddle) {
    int min = 0;
    int max = 0;
    GetRTThreadPriorityCapabilities(min, max);
    const PriorityGroup group(0, 0, kValue);
    SetupRTThreadPriorityCapabilities(group.map.get(), "Grab");
    EXPECT_EQ(group["Grab_Min"](), min);
    EXPECT_EQ(group["Grab_Max"](), max);
    // The middle is rounded up: 0 to 31 gives 16. Both limits start at 0 and bound Grab_Value, so
    // they have to be written before it.
    EXPECT_EQ(group["Grab_Value"](), (min + max + 1) / 2);

    EXPECT_THROWS_WITH(SetupRTThreadPriorityCapabilities(group.map.get(), "Other"), LogicalErrorException,
                       "NULL pointer dereferenced");
}

TEST(PriorityNodes, TheValueIsAppliedToTheThread) {
    // Any user may lower a priority, but not raise it again: hence a thread of its own.
    auto priority = std::async(std::launch::async, [] {
        PriorityGroup(1, 31, kValue).Apply();
        return GetRTThreadPriority(GetCurrentThreadHandle());
    });
    EXPECT_EQ(priority.get(), 1);
}

TEST(PriorityNodes, AnUnreadableValueAdoptsTheThreadsPriorityUnlessOneWasChosen) {
    const int current = GetRTThreadPriority(GetCurrentThreadHandle());
    for (const int offset : {-5, 3}) {
        // The offsets put the range wholly below or wholly above the current priority. If that is
        // 0, the ranges are -5 to -3 and 3 to 5.
        const PriorityGroup group(current + offset, current + offset + 2, kUnreadableValue);
        group["Grab_Override"] = 1;
        EXPECT_THROW(group.Apply(), AccessException);
        EXPECT_EQ(group["Stored"](), -1);

        group["Grab_Override"] = 0;
        // Without the override the thread's priority is stored, and the limit that excluded it
        // moves to it: with a priority of 0, -5 to -3 becomes -5 to 0, and 3 to 5 becomes 0 to 5.
        group.Apply();
        EXPECT_EQ(group["Stored"](), current);
        EXPECT_EQ(group["Grab_Min"](), offset < 0 ? current + offset : current);
        EXPECT_EQ(group["Grab_Max"](), offset < 0 ? current : current + offset + 2);
    }
    EXPECT_THROWS_WITH(PriorityGroup(0, 31, "").Apply(), LogicalErrorException, "NULL pointer dereferenced");
}

}  // namespace
}  // namespace Kovra::Test
