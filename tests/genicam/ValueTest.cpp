/*
 * Tests the value nodes: integers, floats, booleans, enumerations and commands, each built from a
 * short XML description. A node either holds its value or passes reads and writes on through
 * pValue, and its limits may come from further nodes, so many tests write one node and look at
 * another. Verified access checks limits, increments and availability; several tests switch it off
 * to find what is refused even then. The last test joins both shared descriptions with a register
 * and counts allocations.
 */
#include <cmath>
#include <limits>

#include "Fixtures.h"
#include "support/AllocationCounter.h"

namespace Kovra::Test {
namespace {

// Width and OffsetX bound each other, since each maximum is 100 minus the other value. With Width
// at 64, OffsetX may go up to 36. Only the limits form a circle, not the values.
constexpr std::string_view kWindow = R"(
    <Integer Name="Width"><Value>64</Value><Min>16</Min><pMax>WidthMax</pMax><pInc>Step</pInc></Integer>
    <Integer Name="OffsetX"><Min>0</Min><pMax>OffsetMax</pMax></Integer>
    <Integer Name="Step"><Value>12</Value></Integer>
    <IntSwissKnife Name="WidthMax"><pVariable Name="X">OffsetX</pVariable><Formula>100 - X</Formula></IntSwissKnife>
    <IntSwissKnife Name="OffsetMax"><pVariable Name="W">Width</pVariable><Formula>100 - W</Formula></IntSwissKnife>)";

// Raw holds the number behind Format and starts at 7, which is Mono8. The entries cover the
// special cases: one not available, one not implemented, one whose node name already has the full
// prefix, and one whose Symbolic differs from its Name.
constexpr std::string_view kFormats = R"(
    <Integer Name="Raw"><Value>7</Value></Integer>
    <Integer Name="Yes"><Value>1</Value></Integer>
    <Integer Name="No"/>
    <Enumeration Name="Format">
        <EnumEntry Name="Mono8"><Value>7</Value></EnumEntry>
        <EnumEntry Name="Color"><pIsAvailable>No</pIsAvailable><Value>2</Value></EnumEntry>
        <EnumEntry Name="Depth"><pIsImplemented>No</pIsImplemented><Value>3</Value></EnumEntry>
        <EnumEntry Name="EnumEntry_Format_Mono16"><pIsAvailable>Yes</pIsAvailable><Value>-1</Value></EnumEntry>
        <EnumEntry Name="Other"><Value>5</Value><Symbolic>Packed</Symbolic></EnumEntry>
        <pValue>Raw</pValue>
    </Enumeration>)";

TEST(Node, TellsItsTextsAndRelatives) {
    const Nodes nodes(R"(
        <Category Name="Root"><pFeature>Gain</pFeature><pFeature>GainRaw</pFeature></Category>
        <Group Comment="Analogue"><Float Name="Gain">
            <ToolTip>Tip &amp; more</ToolTip><Description>Long</Description><DisplayName>The Gain</DisplayName>
            <pAlias>GainRaw</pAlias><Unit>dB</Unit>
        </Float></Group>
        <Integer Name="GainRaw"/>)");
    INode& gain = nodes.Node("Gain");
    INode& raw = nodes.Node("GainRaw");
    EXPECT_EQ(gain.GetName() + "|" + gain.GetDisplayName() + "|" + gain.GetToolTip() + "|" + gain.GetDescription(),
              "Gain|The Gain|Tip & more|Long");
    EXPECT_EQ(gain.GetAlias(), &raw);
    EXPECT_EQ(nodes.As<IFloat>("Gain").GetUnit(), "dB");
    EXPECT_EQ(nodes.Value("Gain").GetNode(), &gain);
    // Without a DisplayName the node's name stands in.
    EXPECT_EQ(raw.GetDisplayName(), "GainRaw");
    EXPECT_EQ(raw.GetAlias(), nullptr);

    node_vector features;
    nodes.As<ICategory>("Root").GetFeatures(features);
    EXPECT_THAT(features, ElementsAre(&gain, &raw));
    // A category has no value interface. The smart pointer then stays empty, and using an empty
    // one throws instead of crashing.
    EXPECT_FALSE(CValuePtr(&nodes.Node("Root")).IsValid());
    EXPECT_THROWS_WITH(CIntegerPtr(&gain)->GetValue(), LogicalErrorException, "NULL pointer dereferenced");
}

TEST(IntegerNode, VerifiedWritesKeepToLimitsThatFollowOtherNodes) {
    const Nodes nodes(kWindow);
    IInteger& width = nodes.Integer("Width");
    // Width steps from its minimum 16 in twelves, and 16 + 7 * 12 = 100 is its maximum while
    // OffsetX is 0. That leaves OffsetX no room at all.
    width = 100;
    EXPECT_THROWS_WITH(nodes.Integer("OffsetX") = 1, OutOfRangeException, "from 0 to 0");
    width = 16;
    nodes.Integer("OffsetX") = 50;
    EXPECT_EQ(width.GetMax(), 50);
    // With OffsetX at 50, 52 and 4 lie on the step but outside 16 to 50, while 24 is inside and 8
    // past the minimum, not a multiple of 12. Each refusal leaves 16 in place.
    EXPECT_THROWS_WITH(width = 52, OutOfRangeException, "'Width' is out of range");
    EXPECT_THROWS_WITH(width = 4, OutOfRangeException, "'Width' is out of range");
    EXPECT_THROWS_WITH(width = 24, OutOfRangeException, "increment 12");
    EXPECT_EQ(width(), 16);

    // Without verification the same 24 is stored, a plain read returns it, and only a verified
    // read objects.
    width.SetValue(24, false);
    EXPECT_EQ(*width, 24);
    EXPECT_THROW(width.GetValue(true), OutOfRangeException);

    // An increment of 0 counts as 1, so it neither divides by zero nor blocks writes.
    nodes.Integer("Step") = 0;
    EXPECT_EQ(width.GetInc(), 1);
    EXPECT_NO_THROW(width = 17);
}

// Counted from the smallest int64_t, the accepted value is 2^64 - 2 steps away and the refused one
// 2^64 - 1. Neither distance fits a signed 64-bit integer, so the check must not compute it as
// one.
TEST(IntegerNode, IncrementWorksAcrossTheWholeRange) {
    const Nodes nodes("<Integer Name='N'><Inc>2</Inc></Integer>");
    nodes.Integer("N") = std::numeric_limits<int64_t>::max() - 1;
    EXPECT_THROW(nodes.Integer("N") = std::numeric_limits<int64_t>::max(), OutOfRangeException);
}

TEST(IntegerNode, ImposedLimitsNarrowAndBoundTheValidValues) {
    // The set is written unsorted and with a blank, and comes out in ascending order. Binning
    // takes the list, the unit and the minimum from Raw but has a maximum of its own.
    const Nodes nodes(R"(
        <Integer Name="Binning"><pValue>Raw</pValue><Max>8</Max></Integer>
        <Integer Name="Raw"><Value>1</Value><Min>1</Min><ValidValueSet>8; 1;16;2</ValidValueSet><Unit>px</Unit></Integer>)");
    IInteger& binning = nodes.Integer("Binning");
    EXPECT_EQ(binning.GetIncMode(), IncMode_List);
    EXPECT_EQ(binning.GetUnit(), "px");
    EXPECT_THROWS_WITH(binning = 3, OutOfRangeException, "valid values");

    binning.ImposeMin(2);
    // Imposed limits can only narrow: 100 does not raise the maximum of 8, so 2 and 8 remain of
    // the list. Passing false lists the set without the limits.
    binning.ImposeMax(100);
    EXPECT_THAT(binning.GetListOfValidValues(), ElementsAre(2, 8));
    EXPECT_THAT(binning.GetListOfValidValues(false), ElementsAre(1, 2, 8, 16));
    EXPECT_THROW(binning = 1, OutOfRangeException);
    // A new imposed minimum replaces the former 2, and since -5 is below Raw's minimum, that one
    // applies again.
    binning.ImposeMin(-5);
    EXPECT_EQ(binning.GetMin(), 1);
}

TEST(FloatNode, ChecksItsRangeAndRoundsIntoAnIntegerSource) {
    const Nodes nodes(R"(
        <Float Name="Gain"><Value>1</Value><Min>-0.5</Min><pMax>Raw</pMax></Float>
        <Float Name="Exposure"><pValue>Raw</pValue></Float>
        <Integer Name="Raw"><Value>10</Value><Min>0</Min><Max>100</Max><Inc>5</Inc></Integer>)");
    auto& gain = nodes.As<IFloat>("Gain");
    // NaN compares false with both limits, so a check that asks only whether a value is too small
    // or too large would let it through.
    for (const double refused : {-0.6, 10.1, std::nan("")}) {
        EXPECT_THROW(gain = refused, OutOfRangeException) << refused;
    }
    EXPECT_EQ(gain.GetIncMode(), IncMode_None);
    EXPECT_THROWS_WITH(gain.GetInc(), LogicalErrorException, "'Gain'");

    auto& exposure = nodes.As<IFloat>("Exposure");
    // The integer source lends the float its increment and its limits.
    EXPECT_TRUE(exposure.HasInc());
    EXPECT_EQ(exposure.GetInc(), 5.0);
    EXPECT_EQ(exposure.GetMax(), 100.0);
    // 19.6 is stored as 20, which fits the increment of 5 because the check applies to the rounded
    // value. Gain's maximum follows Raw and becomes 20 as well.
    exposure = 19.6;
    EXPECT_EQ(gain.GetMax(), 20.0);
    // No int64_t can hold 1e30, so this is refused even without verification.
    EXPECT_THROW(exposure.SetValue(1e30, false), OutOfRangeException);
}

TEST(IntegerNode, TakesTheValueOfAFloatRoundedToTheNearest) {
    const Nodes nodes(R"(
        <Integer Name="N"><pValue>F</pValue></Integer>
        <Float Name="F"><Value>2.6</Value><Min>-1.5</Min><Max>10.2</Max></Float>)");
    IInteger& value = nodes.Integer("N");
    EXPECT_EQ(value(), 3);
    // Limits round inwards: -1.5 becomes -1 and 10.2 becomes 10. Rounding to the nearest could
    // give -2, which the float would refuse.
    EXPECT_EQ(value.GetMin(), -1);
    EXPECT_EQ(value.GetMax(), 10);
    value = 7;
    EXPECT_EQ(nodes.As<IFloat>("F")(), 7.0);
    EXPECT_THROW(value = 11, OutOfRangeException);

    // The float itself can hold this value, so the error comes only when it is read as an integer.
    nodes.As<IFloat>("F").SetValue(1e30, false);
    EXPECT_THROWS_WITH(value(), OutOfRangeException, "'F' cannot store 1e+30 in an integer");
}

TEST(ValueNode, TextGoesInAndComesOut) {
    // Each row has a text to accept, the text expected back and one to refuse; 9223372036854775808
    // is 2^63, one more than an int64_t holds. Boolean text tells the state and not the stored
    // number: with OnValue 0, the text "0" still means off and stores 9. A command takes only its
    // command value.
    const struct {
        std::string kind, body;
        const char *in, *out, *refused;
    } cases[] = {
        {"Integer", "", " -12 ", "-12", "1.5"},
        {"Integer", "", "+0x10", "16", "9223372036854775808"},
        {"Integer", "<Representation>HexNumber</Representation>", "255", "0xFF", ""},
        {"Integer", "<Representation>IPV4Address</Representation>", "10.0.200.1", "10.0.200.1", "1.2.3.256"},
        {"Integer", "<Representation>MACAddress</Representation>", "0:1:2:a:b:ff", "00:01:02:0A:0B:FF", "0:1:2"},
        {"Float", "", "1e-1", "0.1", "1,5"},
        {"Float", "<DisplayNotation>Fixed</DisplayNotation><DisplayPrecision>2</DisplayPrecision>", "3", "3.00", "x"},
        {"Float", "<DisplayNotation>Scientific</DisplayNotation>", "1500", "1.500000e+03", ""},
        {"Boolean", "", "true", "1", "2"},
        {"Boolean", "<Value>1</Value><OnValue>0</OnValue><OffValue>9</OffValue>", "0", "0", "yes"},
        {"Command", "<Value>0</Value><CommandValue>1</CommandValue>", "1", "1", "0"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.kind + row.body);
        const Nodes nodes("<" + row.kind + " Name='N'>" + row.body + "</" + row.kind + ">");
        nodes.Value("N").FromString(row.in);
        // Comes between the write and the check of the output, so a refused text must also leave
        // the value alone.
        EXPECT_THROWS_WITH(nodes.Value("N").FromString(row.refused), InvalidArgumentException, "'N'");
        EXPECT_EQ(nodes.Value("N").ToString(), row.out);
    }
}

TEST(BooleanNode, MapsOntoItsOnAndOffValues) {
    const Nodes nodes(R"(
        <Boolean Name="On"><pValue>Raw</pValue><OnValue>5</OnValue><OffValue>3</OffValue></Boolean>
        <Integer Name="Raw"><Value>3</Value></Integer>)");
    auto& on = nodes.As<IBoolean>("On");
    EXPECT_FALSE(on());
    on = true;
    EXPECT_EQ(nodes.Integer("Raw")(), 5);
    // 4 is neither OnValue nor OffValue, and a verified read reports that instead of picking a
    // state.
    nodes.Integer("Raw") = 4;
    EXPECT_THROWS_WITH(on.GetValue(true), OutOfRangeException, "neither on nor off");
}

TEST(EnumerationNode, ListsAndFindsItsEntries) {
    const Nodes nodes(kFormats);
    auto& format = nodes.As<IEnumeration>("Format");
    // The old content shows that the list is replaced and not appended to. Unavailable and
    // unimplemented entries are both left out.
    gcstring_vector symbolics{"stale"};
    format.GetSymbolics(symbolics);
    EXPECT_THAT(symbolics, ElementsAre("Mono8", "Mono16", "Packed"));

    node_vector entries;
    format.GetEntries(entries);
    std::vector<EAccessMode> modes;
    for (const INode* entry : entries) {
        modes.push_back(entry->GetAccessMode());
    }
    // GetEntries, in contrast, returns all five entries in the order described, and their access
    // modes tell them apart.
    EXPECT_THAT(modes, ElementsAre(RO, NA, NI, RO, RO));

    // Lookup by name or number also finds an unavailable entry. Names are case-sensitive, and no
    // match gives null rather than an exception.
    EXPECT_EQ(format.GetEntryByName("Color"), &nodes.As<IEnumEntry>("EnumEntry_Format_Color"));
    EXPECT_EQ(format.GetEntry(-1), &nodes.As<IEnumEntry>("EnumEntry_Format_Mono16"));
    EXPECT_EQ(format.GetEntryByName("mono8"), nullptr);
    EXPECT_EQ(format.GetEntry(4), nullptr);
}

TEST(EnumerationNode, TakesOnlyAvailableEntries) {
    const Nodes nodes(kFormats);
    auto& format = nodes.As<IEnumeration>("Format");
    format = "Packed";
    // An entry that exists but cannot be used is an access error, while an unknown one is an
    // invalid argument. "Other" is unknown because that entry goes by its Symbolic, Packed. The
    // number 4 is refused even without verification.
    EXPECT_THROWS_WITH(format = "Color", AccessException, "'Color'");
    EXPECT_THROWS_WITH(format.SetIntValue(3), AccessException, "'Depth'");
    EXPECT_THROWS_WITH(format = "Other", InvalidArgumentException, "'Other'");
    EXPECT_THROWS_WITH(format.SetIntValue(4, false), InvalidArgumentException, "'4'");
    EXPECT_EQ(nodes.Integer("Raw")(), 5);
    EXPECT_EQ(*format, "Packed");

    // Raw can be written past the enumeration. The current entry is then null, and only asking for
    // its text throws.
    nodes.Integer("Raw") = 4;
    EXPECT_EQ(format.GetCurrentEntry(), nullptr);
    EXPECT_THROWS_WITH(format.ToString(), RuntimeException, "no entry");
}

TEST(ValueNode, ReadsAndWritesAllocateNothing) {
    const DeviceNodes nodes(std::string(kWindow) + std::string(kFormats) + Reg("IntReg", "Register", 8));
    int calls = 0;
    // OffsetX is never written below, but its maximum depends on Width, so the write to Width
    // fires both callbacks once each.
    for (const ECallbackType type : {CallbackType_InsideLock, CallbackType_OutsideLock}) {
        Register(
            nodes.Node("OffsetX"), [&](INode*) { ++calls; }, type);
    }
    auto& format = nodes.As<IEnumeration>("Format");

    // Nodes, callbacks and the reference to Format are set up before counting, so only the
    // accesses themselves must stay free of allocations.
    const AllocationCounter allocations;
    nodes.Integer("Width") = 28;
    nodes.Integer("Register") = nodes.Integer("Register")() + 1;
    // Writes -1 into Raw, and the symbolic name read back is short enough for gcstring to hold
    // inline.
    format = "Mono16";
    const gcstring symbolic = format.GetCurrentEntry()->GetSymbolic();
    EXPECT_EQ(allocations.Count(), 0U);
    EXPECT_EQ(symbolic, "Mono16");
    EXPECT_EQ(calls, 2);
}

}  // namespace
}  // namespace Kovra::Test
