/*
 * Checks the four kinds of node that compute their value by formula: two swiss knives, which only
 * read, and two converters, which also write back through the inverse formula. KindNodes puts one
 * such node, N, beside a register Raw in simulated memory, an Offset and a Reset command, so one
 * test body can run over all of kKinds. The tests on ranges use plain integers in place of the
 * register, since they need limits and increments. Expected values are held as double, so that
 * integer and float nodes share one table.
 */
#include <limits>

#include "Fixtures.h"

namespace Kovra::Test {
namespace {

/// One node N of each kind that works out its value from the register Raw, as Offset = 1 says.
const struct Kind {
    const char* name;
    // Describes the node N, which may refer to Raw, Offset and Reset by these names. Tests also
    // pick kinds by index: 0 and 1 are the swiss knives, 2 and 3 the converters, so the order of
    // the table matters.
    std::string xml;
} kKinds[] = {
    {"IntSwissKnife",
     "<IntSwissKnife Name='N'><pVariable Name='R'>Raw</pVariable><pVariable Name='O'>Offset</pVariable>"
     "<Formula>R * 2 + O</Formula></IntSwissKnife>"},
    {"SwissKnife",
     "<SwissKnife Name='N'><pVariable Name='R'>Raw</pVariable><Constant Name='Q'>4</Constant>"
     "<Formula>R / Q</Formula></SwissKnife>"},
    {"IntConverter",
     "<IntConverter Name='N'><pValue>Raw</pValue><pInvalidator>Reset</pInvalidator>"
     "<FormulaTo>FROM * 4</FormulaTo><FormulaFrom>TO / 4</FormulaFrom></IntConverter>"},
    {"Converter",
     "<Converter Name='N'><pVariable Name='O'>Offset</pVariable><pValue>Raw</pValue><pInvalidator>Reset</pInvalidator>"
     "<Expression Name='SCALED'>FROM - O</Expression><FormulaTo>SCALED * 4</FormulaTo>"
     "<FormulaFrom>TO / 4 + O</FormulaFrom><Slope>Increasing</Slope><IsLinear>Yes</IsLinear><Unit>ms</Unit>"
     "<Representation>Linear</Representation><DisplayNotation>Fixed</DisplayNotation>"
     "<DisplayPrecision>2</DisplayPrecision></Converter>"},
};

class KindNodes : public DeviceNodes {
public:
    // The text in more goes inside the element of Raw, not beside it, so a test can give the
    // register a sign or an invalidator.
    explicit KindNodes(const Kind& kind, const std::string& more = "")
        : DeviceNodes(Reg("IntReg", "Raw", 4, more) + "<Integer Name='Offset'><Value>1</Value></Integer>" +
                      "<Command Name='Reset'/>" + kind.xml) {}

    IValue& N() const { return Value("N"); }
    // Reads N through whichever interface it has. If it were neither integer nor float, the cast
    // to a reference would throw std::bad_cast and fail the test.
    double Read() const {
        auto* const integer = dynamic_cast<IInteger*>(&N());
        return integer != nullptr ? static_cast<double>(integer->GetValue()) : dynamic_cast<IFloat&>(N()).GetValue();
    }
};

TEST(FormulaNodes, EachKindReadsThroughItsFormula) {
    // With Raw = 10 and Offset = 1: 10 * 2 + 1 = 21, 10 / 4 = 2.5, the same division among
    // integers = 2, and 10 / 4 + 1 = 3.5.
    const double expected[] = {21, 2.5, 2, 3.5};
    for (size_t i = 0; i < std::size(kKinds); ++i) {
        SCOPED_TRACE(kKinds[i].name);
        const KindNodes nodes(kKinds[i]);
        nodes.Integer("Raw") = 10;
        EXPECT_EQ(nodes.Read(), expected[i]);
    }
}

TEST(FormulaNodes, ConvertersWriteThroughFormulaToAndSwissKnivesRefuse) {
    const struct {
        size_t kind;
        const char* written;
        // What Raw holds after the write. For 2.25 the converter takes off the Offset and
        // multiplies by 4, (2.25 - 1) * 4 = 5, and reads back 5 / 4 + 1 = 2.25. For 1.3 it gets
        // 1.2, stores 1 and reads back 1.25.
        int64_t raw;
        double readBack;
    } cases[] = {
        {2, "3", 12, 3},
        {2, "-2", -8, -2},
        {3, "2.25", 5, 2.25},
        // The float that FormulaTo gives is rounded to the integer register's nearest.
        {3, "1.3", 1, 1.25},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(kKinds[row.kind].name);
        // Raw has to be signed for the row that stores -8.
        const KindNodes nodes(kKinds[row.kind], "<Sign>Signed</Sign>");
        nodes.N().FromString(row.written);
        EXPECT_EQ(nodes.Integer("Raw")(), row.raw);
        EXPECT_EQ(nodes.Read(), row.readBack);
        EXPECT_EQ(nodes.Node("N").GetAccessMode(), RW);
    }
    for (size_t kind : {0, 1}) {
        const KindNodes nodes(kKinds[kind]);
        EXPECT_EQ(nodes.Node("N").GetAccessMode(), RO);
        EXPECT_THROWS_WITH(nodes.N().FromString("1"), AccessException, "'N' is not writable");
        // Passing false as the second argument does not get a write past the access check.
        EXPECT_THROWS_WITH(nodes.N().FromString("1", false), AccessException, "'N' is not writable");
    }
}

TEST(FormulaNodes, ConverterTakesItsRangeFromItsOwnLimitsElseFromPValuesConverted) {
    constexpr double kLowest = std::numeric_limits<double>::lowest();
    constexpr double kHighest = std::numeric_limits<double>::max();
    // NaN equals nothing, not even itself, so the check below asks std::isnan and HasInc before it
    // compares increments.
    constexpr auto kNone = std::numeric_limits<double>::quiet_NaN();
    // Raw runs from 0 to 100 in steps of 4, and FormulaFrom maps both ends. TO * 2 gives 0 to 200,
    // and a step of 8 only if IsLinear is set, else 1. 200 - TO gives 200 and 100, which a falling
    // slope puts in order as 100 to 200. 1000 / TO gives 10 at 100 and no finite value at 0, so
    // the maximum is the highest double. A varying slope says nothing about the ends, so the
    // type's full range stays.
    const struct {
        std::string kind;
        std::string body;
        double min;
        double max;
        double inc;  // NaN for none
    } cases[] = {
        {"IntConverter", "<FormulaTo>FROM / 2</FormulaTo><FormulaFrom>TO * 2</FormulaFrom><IsLinear>Yes</IsLinear>", 0,
         200, 8},
        {"IntConverter", "<FormulaTo>FROM / 2</FormulaTo><FormulaFrom>TO * 2</FormulaFrom>", 0, 200, 1},
        {"IntConverter",
         "<FormulaTo>200 - FROM</FormulaTo><FormulaFrom>200 - TO</FormulaFrom><Slope>Decreasing</Slope>", 100, 200, 1},
        {"IntConverter", "<FormulaTo>200 - FROM</FormulaTo><FormulaFrom>200 - TO</FormulaFrom><Slope>Automatic</Slope>",
         100, 200, 1},
        {"IntConverter", "<FormulaTo>FROM</FormulaTo><FormulaFrom>(TO - 50) ** 2</FormulaFrom><Slope>Varying</Slope>",
         -0x1p63, 0x1p63, 1},
        {"IntConverter", "<FormulaTo>FROM</FormulaTo><FormulaFrom>TO</FormulaFrom><Min>5</Min><pMax>Seven</pMax>", 5, 7,
         1},
        {"Converter",
         "<FormulaTo>FROM * 8</FormulaTo><FormulaFrom>TO / 8</FormulaFrom><Slope>Increasing</Slope>"
         "<IsLinear>Yes</IsLinear>",
         0, 12.5, 0.5},
        {"Converter", "<FormulaTo>1000 / FROM</FormulaTo><FormulaFrom>1000 / TO</FormulaFrom><Slope>Decreasing</Slope>",
         10, kHighest, kNone},
        {"Converter", "<FormulaTo>FROM</FormulaTo><FormulaFrom>TO</FormulaFrom><Inc>0.25</Inc>", 0, 100, 0.25},
        // The open ends of an integer stay open, whichever way the slope runs.
        {"Converter", "<pValue>Open</pValue><FormulaTo>1000 / FROM</FormulaTo><FormulaFrom>1000 / TO</FormulaFrom>",
         kLowest, kHighest, kNone},
        {"Converter",
         "<pValue>Open</pValue><FormulaTo>FROM</FormulaTo><FormulaFrom>(TO + 0.5) &amp; 0xFF</FormulaFrom>"
         "<Slope>Increasing</Slope>",
         kLowest, kHighest, kNone},
        // With one end open, which way an automatic slope runs is unknown, so neither end limits.
        {"IntConverter", "<pValue>FromZero</pValue><FormulaTo>0 - FROM</FormulaTo><FormulaFrom>0 - TO</FormulaFrom>",
         -0x1p63, 0x1p63, 1},
        // Converted steps further apart than an integer reaches are no increment.
        {"IntConverter",
         "<FormulaTo>FROM</FormulaTo><FormulaFrom>(2 * TO - 1) * 0x7FFFFFFFFFFFFFFF</FormulaFrom>"
         "<IsLinear>Yes</IsLinear>",
         -0x1p63, 0x1p63, 1},
        {"SwissKnife", "<pVariable Name='TO'>Raw</pVariable><Formula>TO</Formula>", kLowest, kHighest, kNone},
        {"IntSwissKnife", "<pVariable Name='TO'>Raw</pVariable><Formula>TO</Formula><Max>9</Max>", -0x1p63, 9, 1},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.kind + row.body);
        // A converter gets Raw as its pValue unless its row names another one. The swiss knives
        // have no pValue and reach Raw through a variable called TO.
        const Nodes nodes(
            "<Integer Name='Raw'><Value>40</Value><Min>0</Min><Max>100</Max><Inc>4</Inc></Integer>"
            "<Integer Name='Seven'><Value>7</Value></Integer><Integer Name='Open'/>"
            "<Integer Name='FromZero'><Value>40</Value><Min>0</Min></Integer><" +
            row.kind + " Name='N'>" +
            (row.kind.ends_with("Converter") && row.body.find("pValue") == std::string::npos ? "<pValue>Raw</pValue>"
                                                                                             : "") +
            row.body + "</" + row.kind + ">");
        if (auto* const integer = dynamic_cast<IInteger*>(&nodes.Node("N"))) {
            EXPECT_EQ(static_cast<double>(integer->GetMin()), row.min);
            // The highest int64_t, 2^63 - 1, has no exact double and rounds to 2^63, which is why
            // the table gives 0x1p63 as the open upper end.
            EXPECT_EQ(static_cast<double>(integer->GetMax()), row.max);
            EXPECT_EQ(static_cast<double>(integer->GetInc()), row.inc);
        } else {
            auto& real = nodes.As<IFloat>("N");
            EXPECT_EQ(real.GetMin(), row.min);
            EXPECT_EQ(real.GetMax(), row.max);
            EXPECT_EQ(real.HasInc(), !std::isnan(row.inc));
            if (real.HasInc()) {
                EXPECT_EQ(real.GetInc(), row.inc);
            }
        }
    }
}

TEST(FormulaNodes, ConverterChecksTheConvertedRangeAndThenPValues) {
    const Nodes nodes(
        "<Integer Name='Raw'><Value>40</Value><Min>0</Min><Max>100</Max><Inc>4</Inc></Integer>"
        "<IntConverter Name='N'><pValue>Raw</pValue><FormulaTo>FROM * 4</FormulaTo><FormulaFrom>TO / 4</FormulaFrom>"
        "<Max>30</Max></IntConverter>"
        "<IntConverter Name='Open'><pValue>Raw</pValue><FormulaTo>FROM</FormulaTo><FormulaFrom>TO</FormulaFrom>"
        "<Slope>Varying</Slope></IntConverter>"
        "<IntConverter Name='Root'><pValue>Raw</pValue><FormulaTo>SQRT(FROM)</FormulaTo><FormulaFrom>TO * "
        "TO</FormulaFrom>"
        "<Slope>Varying</Slope></IntConverter>");
    // Raw's maximum converts to 100 / 4 = 25, which is tighter than N's own Max of 30 and so wins.
    EXPECT_EQ(nodes.Integer("N").GetMax(), 25);
    EXPECT_THROWS_WITH(nodes.Integer("N") = 26, OutOfRangeException, "Value 26 of node 'N' is out of range");
    // A varying slope leaves Open without limits of its own, so the write gets as far as Raw, and
    // the message names Raw instead. The next line passes Raw's range but misses its steps of 4.
    EXPECT_THROWS_WITH(nodes.Integer("Open") = 101, OutOfRangeException, "Value 101 of node 'Raw' is out of range");
    EXPECT_THROWS_WITH(nodes.Integer("Open") = 2, OutOfRangeException, "node 'Raw' is not the minimum 0 plus");
    // A value that the inverse cannot work out leaves pValue as it was.
    EXPECT_THROWS_WITH(nodes.Integer("Root") = -16, RuntimeException, "nan, which no integer holds");
    // Still the initial value: none of the refused writes has got through to Raw.
    EXPECT_EQ(nodes.Integer("Raw")(), 40);
    nodes.Integer("Root") = 16;
    EXPECT_EQ(nodes.Integer("Raw")(), 4);
    nodes.Integer("N") = 25;
    EXPECT_EQ(nodes.Integer("Raw")(), 100);
}

TEST(FormulaNodes, ValueStaysCachedUntilItsRegisterIsInvalidated) {
    for (const Kind& kind : kKinds) {
        SCOPED_TRACE(kind.name);
        // The swiss knives have no register of their own: theirs is invalidated where it is described.
        const bool converts = std::string_view(kind.name).find("Converter") != std::string_view::npos;
        KindNodes nodes(kind, converts ? "" : "<pInvalidator>Reset</pInvalidator>");
        nodes.Integer("Raw") = 8;
        const double before = nodes.Read();
        // Changes the memory behind the map's back, so that a cached value and a fresh one differ.
        // The step has to be 4: from 8 to 12 the IntConverter goes from 2 to 3, whereas 9 / 4
        // would still give 2.
        nodes.port.memory[0] += 4;
        EXPECT_TRUE(nodes.N().IsValueCacheValid());
        EXPECT_EQ(nodes.Read(), before);
        // Even the first Read has not gone to the port, as the write to Raw left its value cached.
        EXPECT_EQ(nodes.port.reads, 0);
        nodes.As<ICommand>("Reset").Execute();
        EXPECT_FALSE(nodes.N().IsValueCacheValid());
        EXPECT_NE(nodes.Read(), before);
        // One read of the port is enough: the invalidated register is fetched once, and N is
        // computed from it.
        EXPECT_EQ(nodes.port.reads, 1);
    }
}

TEST(FormulaNodes, ChangeOfAnInputIsAnnounced) {
    for (const Kind& kind : kKinds) {
        SCOPED_TRACE(kind.name);
        const KindNodes nodes(kind);
        int calls = 0;
        Register(nodes.Node("N"), [&](INode*) { ++calls; });
        nodes.Integer("Raw") = 8;
        EXPECT_EQ(calls, 1);
        nodes.Integer("Offset") = 2;
        // Offset appears only in the IntSwissKnife and the Converter, so these two hear a second
        // change. The others must stay at 1, as a node that N does not use may not set it off.
        EXPECT_EQ(calls, kind.xml.find("Offset") != std::string::npos ? 2 : 1);
    }
}

}  // namespace
}  // namespace Kovra::Test
