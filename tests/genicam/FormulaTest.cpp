/*
 * Evaluates formulas in small node maps built from XML and compares the results, or the texts of
 * the exceptions, with tables of cases. FormulaXml puts a formula into a node named F, and
 * EvaluateInteger and EvaluateFloat load it as an IntSwissKnife or a SwissKnife, so that one row
 * can check both arithmetics. The later tests write their own XML, because they are about the
 * names that a node declares: which meaning wins, which definitions stop the map from loading and
 * which merely make a node unreadable. Tests share no state, as each builds the maps it reads.
 */
#include <cmath>
#include <limits>
#include <optional>

#include "Fixtures.h"

namespace Kovra::Test {
namespace {

// One past the largest int64_t wraps round to this value. Its magnitude, 2**63, fits a double but
// not an int64_t, so the rows on wrapping expect kMin in one column and 0x1p63 in the other.
constexpr int64_t kMin = std::numeric_limits<int64_t>::min();

/// A formula of \p kind with the variables A = 6, Z = 0, R = 2.5 and EXP = 3, the constants C = 1.5 and K = -4, and
/// the expressions X = A * 2 and Y = X + C.
std::string FormulaXml(const std::string& kind, const std::string& formula) {
    // The variables have other names than the nodes they refer to, so a formula finds a value only
    // through its pVariable. The CDATA section lets a formula hold a bare < or &, which would
    // otherwise break the XML.
    return "<Integer Name='Six'><Value>6</Value></Integer><Integer Name='Zero'/>"
           "<Float Name='TwoAndAHalf'><Value>2.5</Value></Float><Integer Name='Three'><Value>3</Value></Integer>"
           "<" +
           kind +
           " Name='F'><pVariable Name='A'>Six</pVariable><pVariable Name='Z'>Zero</pVariable>"
           "<pVariable Name='R'>TwoAndAHalf</pVariable><pVariable Name='EXP'>Three</pVariable>"
           "<Constant Name='C'>1.5</Constant><Constant Name='K'>-4</Constant>"
           "<Expression Name='X'>A * 2</Expression><Expression Name='Y'>X + C</Expression>"
           "<Formula><![CDATA[" +
           formula + "]]></Formula></" + kind + ">";
}

// The map is a temporary that lives until the end of the full expression, so the value is read
// before the node goes away. A fault on loading and a fault on reading both leave this function as
// an exception.
int64_t EvaluateInteger(const std::string& formula) {
    return Nodes(FormulaXml("IntSwissKnife", formula)).Integer("F")();
}

// Takes the same text as EvaluateInteger. A literal such as 10 therefore counts as a double here:
// 100 / 10 / 4 gives 2.5 and not 2.
double EvaluateFloat(const std::string& formula) { return Nodes(FormulaXml("SwissKnife", formula)).As<IFloat>("F")(); }

// A count of zero or less gives an empty string.
std::string Repeat(const std::string& text, int count) {
    std::string repeated;
    for (int i = 0; i < count; ++i) {
        repeated += text;
    }
    return repeated;
}

// Each formula is evaluated in integer arithmetic and, where a float result is given, in float arithmetic.
TEST(Formula, EvaluatesInTheArithmeticOfItsKind) {
    // Many rows fold several checks into one sum by giving each part its own weight. With A = 6
    // the comparison row adds 2 for <=, 8 for >= and 16 for =, hence 26, and a wrong sum tells
    // which operator failed. In 2 ** 3 ** 2 + -2 ** 2 * 3 the power groups from the right and
    // binds tighter than the sign: 512 - 12 = 500. The row with A / Z in branches not taken gives
    // 5 + 0 + 1 and would throw in integers if those were evaluated.
    const struct {
        std::string formula;
        // Integer division drops the fraction, so -7 / 2 * 10 + -7 % 4 is -30 - 3 = -33, against
        // -35 - 3 = -38 in doubles. A double that ends up in an integer node is cut toward zero as
        // well: -A / 4.0 is -1.5 and reads as -1.
        int64_t integer;
        // Empty for a row that is checked in integers alone.
        std::optional<double> real;
    } cases[] = {
        // Precedence and grouping.
        {"1 + A * 2", 13, 13},
        {"(1 + A) * 2", 14, 14},
        {"20 - A - 4", 10, 10},
        {"100 / 10 / 4", 2, 2.5},
        {"2 * 7 % 4", 2, 2},
        {"-7 / 2 * 10 + -7 % 4", -33, -38},
        {"1 << 2 + 1", 8, 8},
        {"-8 >> 1", -4, -4},
        {"1 | A ^ 0xF & 3", 5, 5},
        {"3 & 1 = 1", 1, 1},
        {"~A + !A + !Z + +1", -5, -5},
        {"(A<6) + (A<=6)*2 + (A>6)*4 + (A>=6)*8 + (A=6)*16 + (A<>6)*32", 26, 26},
        {"1 < 2 = 1", 1, 1},
        {"A || Z && Z", 1, 1},
        {"A && 4", 1, 1},
        {"Z ? 1 : A > 5 ? 2 : 3", 2, 2},
        {"A ? Z ? 1 : 2 : 3", 2, 2},
        {"(Z ? A / Z : 5) + (Z && A / Z) + (A || A / Z)", 6, 6},
        {"2 ** 3 ** 2 + -2 ** 2 * 3", 500, 500},
        {"A ** 0 + 2 ** -1 + (-1) ** -3 + 1 ** -A", 1, 1.5},
        // Wrapping integers, and doubles where they would wrap.
        {"0x7FFFFFFFFFFFFFFF + 1", kMin, 0x1p63},
        {"0x8000000000000000 / -1 + 0x8000000000000000 % -1", kMin, 0x1p63},
        {"3 ** 40 - 3 ** 20 * 3 ** 20 + 2 ** 64 + (-2) ** 63", kMin, std::nullopt},
        {"ABS(0x8000000000000000)", kMin, 0x1p63},
        {"9223372036854775807 + 1", kMin, 0x1p63},
        // A decimal that no integer holds is read as the double it names.
        {"-9223372036854775808 + 0 * 18446744073709551616", kMin, -0x1p63},
        // A NaN is unequal to everything, and true.
        {"(SQRT(-1) = SQRT(-1)) + (SQRT(-1) <> SQRT(-1)) * 2 + (SQRT(-1) < 1) * 4 + !SQRT(-1) * 8", 2, 2},
        // Float constants and variables make the operation they take part in one of doubles.
        {"1.5 * 4 + 0.1 * 30", 9, 9},
        {"2.5e1 + 1E-1 * 10 + .5 * 2 + 1.e+1", 37, 37},
        {"A / 4.0", 1, 1.5},
        {"-A / 4.0", -1, -1.5},
        {"A / 4 * 4.0", 4, 6},
        {"R * 2 + -R", 2, 2.5},
        {"5 % 3 + 5.5 % 2", 3, 3.5},
        {"4 ** 0.5", 2, 2},
        {"(R > 2) + (R = 2.5) * 2 + !R * 4", 3, 3},
        {"R && A ? R || Z : 9", 1, 1},
        {"Z ? R : 1", 1, 1},
        {"A ? R : 1", 2, 2.5},
        {"(R ? 1 : R) * 4", 4, 4},
        {"R | 8", 10, 10},
        {"~R", -3, -3},
        // Functions.
        {"SGN(-A) + SGN(Z) * 10 + SGN(R) * 100 + SGN(-R) * 1000", -901, -901},
        {"NEG(A) + ABS(-A) + ABS(NEG(R))", 2, 2.5},
        {"TRUNC(-2.7) + FLOOR(-2.2) + CEIL(2.2) + TRUNC(A) + FLOOR(A) + CEIL(A)", 16, 16},
        {"ROUND(2.5) + ROUND(-2.5) * 10 + ROUND(A) * 100", 573, 573},
        {"ROUND(3.14159, 2) * 1000 + ROUND(1234.5, -2) + ROUND(R, 0)", 4343, 4343},
        {"SQRT(16) + LN(E) + LG(1000) + LN(1)", 8, 8},
        {"ROUND((SIN(PI / 2) + COS(0) + TAN(0) + ATAN(1) * 4 / PI) * 1000)", 3000, 3000},
        {"ROUND(E() * 1000) + (PI() > 3.14159)", 2719, 2719},
        // The node's own names.
        {"EXP * 2", 6, 6},
        {"C * 2 + K", -1, -1},
        {"Y * 2 + X", 39, 39},
        // Depth and length.
        {Repeat("1+(", 127) + "1" + Repeat(")", 127), 128, 128},
        {Repeat("(A = 5) ? 1 : (", 120) + "2" + Repeat(")", 120), 2, 2},
        {Repeat("1+", 20'000) + "0", 20'000, std::nullopt},
    };
    for (const auto& row : cases) {
        // The longest row has 40,001 characters, so a failure prints just the start of the
        // formula.
        EXPECT_EQ(EvaluateInteger(row.formula), row.integer) << row.formula.substr(0, 80);
        if (row.real) {
            // Allows a difference of four units in the last place, since functions such as SIN and
            // LN need not give the exact decimal.
            EXPECT_DOUBLE_EQ(EvaluateFloat(row.formula), *row.real) << row.formula.substr(0, 80);
        }
    }
}

// TO and FROM of a converter are its value's, whatever else the node names so.
TEST(Formula, NameThatTheNodeDeclaresWinsOverAFunctionButNotOverAConvertersValue) {
    // The variables TO and FROM are both 3 so that a wrong lookup shows in the result. Reading the
    // converter must give 40 / 2 = 20, where the variable would give 3 / 2; writing 5 must store 5
    // * 2 = 10, where the variable would give 6.
    const Nodes nodes(
        "<Integer Name='Three'><Value>3</Value></Integer><Integer Name='Raw'><Value>40</Value></Integer>"
        "<IntConverter Name='Converter'><pVariable Name='TO'>Three</pVariable><pVariable Name='FROM'>Three</pVariable>"
        "<pValue>Raw</pValue><FormulaTo>FROM * 2</FormulaTo><FormulaFrom>TO / 2</FormulaFrom></IntConverter>"
        "<IntSwissKnife Name='Function'><Formula>ROUND(EXP(1) * 1000)</Formula></IntSwissKnife>"
        "<IntSwissKnife Name='Variable'><pVariable Name='EXP'>Three</pVariable><Formula>EXP * 2</Formula>"
        "</IntSwissKnife>"
        "<SwissKnife Name='Expression'><Expression Name='PI'>3</Expression><Formula>PI</Formula></SwissKnife>");
    // No name EXP is declared in this node, so EXP(1) is the function: 2718.28 rounds to 2718.
    EXPECT_EQ(nodes.Integer("Function")(), 2718);
    EXPECT_EQ(nodes.Integer("Variable")(), 6);
    EXPECT_EQ(nodes.As<IFloat>("Expression")(), 3);
    EXPECT_EQ(nodes.Integer("Converter")(), 20);
    // The assignment writes through FormulaTo into Raw, so this has to follow the read above,
    // which expects Raw to be 40 still.
    nodes.Integer("Converter") = 5;
    EXPECT_EQ(nodes.Integer("Raw")(), 10);
}

// Each expression is compiled once however often it is named, so that a few lines cannot make a formula of 2**62
// steps.
TEST(Formula, ExpressionsThatNameEachOtherManyTimesStaySmall) {
    // E0 is 1 and each further expression doubles the one before it, so that Ei is 2**i.
    std::string expressions = "<Expression Name='E0'>1</Expression>";
    for (int i = 1; i <= 62; ++i) {
        const std::string previous = "E" + std::to_string(i - 1);
        expressions += "<Expression Name='E" + std::to_string(i) + "'>" + previous + " + " + previous + "</Expression>";
    }
    // E62 - E61 is 2**62 - 2**61 = 2**61, which an int64_t holds. E62 * 2 is 2**63, which it does
    // not, so that formula is left to the float node.
    const Nodes nodes("<IntSwissKnife Name='Integer'>" + expressions + "<Formula>E62 - E61</Formula></IntSwissKnife>" +
                      "<SwissKnife Name='Float'>" + expressions + "<Formula>E62 * 2</Formula></SwissKnife>");
    EXPECT_EQ(nodes.Integer("Integer")(), int64_t{1} << 61);
    EXPECT_EQ(nodes.As<IFloat>("Float")(), 0x1p63);
}

// An integer has no value for a division by zero; a double is infinite or not a number, as a rate over a register
// that reads 0 is.
TEST(Formula, DivisionByZeroFailsInIntegersAndGivesDoublesTheirOwnResult) {
    constexpr double kInfinity = std::numeric_limits<double>::infinity();
    // The integer column holds part of the expected message. Where both operands are integers the
    // division itself fails; where R or -0.5 takes part, the operation yields a double, and the
    // failure comes when that is turned into an integer.
    const struct {
        const char* formula;
        const char* integer;
        double real;
    } cases[] = {
        {"A / Z", "Division by zero", kInfinity},
        {"-A / Z", "Division by zero", -kInfinity},
        {"A % Z", "Division by zero", std::nan("")},
        {"A % 0", "Division by zero", std::nan("")},
        {"Z ** -1", "Division by zero", kInfinity},
        {"R / Z", "gives inf, which no integer holds", kInfinity},
        {"R % Z", "nan, which no integer holds", std::nan("")},
        {"Z ** -0.5", "gives inf, which no integer holds", kInfinity},
    };
    for (const auto& row : cases) {
        EXPECT_THROWS_WITH(EvaluateInteger(row.formula), RuntimeException, row.integer) << row.formula;
        const double real = EvaluateFloat(row.formula);
        // A NaN is unequal to itself, so EXPECT_EQ could not pass for these rows.
        if (std::isnan(row.real)) {
            EXPECT_TRUE(std::isnan(real)) << row.formula << " gives " << real;
        } else {
            // The comparison is exact and tells the two infinities apart, which the row -A / Z
            // needs.
            EXPECT_EQ(real, row.real) << row.formula;
        }
    }
}

TEST(Formula, FaultsNameTheNodeAndTheCause) {
    // Shifts and bit operations need integers in both kinds of node, which is why the rows on
    // reading fail in a SwissKnife too. In -9223372036854775808 / -1 | 0 the literal is one more
    // than an int64_t holds and so a double; the quotient is 2**63, which the | cannot take.
    const std::pair<std::string, const char*> cases[] = {
        // On reading.
        {"1 << 64", "Shift by 64"},
        {"1 >> -1", "Shift by -1"},
        {"1 << 1E300", "gives 1e+300, which no integer holds"},
        {"A << 64", "Shift by 64"},
        {"SQRT(-1) & 1", "nan, which no integer holds"},
        {"SQRT(-1) > 0 ? 1 : 1E308 * 10 | 0", "gives inf, which no integer holds"},
        {"-9223372036854775808 / -1 | 0", "gives 9.22337e+18, which no integer holds"},
        // On loading.
        {"2 **", "lacks an operand"},
        {"", "lacks an operand"},
        {"1 +", "lacks an operand"},
        {"1 2", "lacks an operator"},
        {"(1", "lacks a ')'"},
        {"1 ? 2", "lacks a ':'"},
        {"SIN(1", "lacks a ')'"},
        {"ROUND(1, )", "lacks an operand"},
        {"EXP(1)", "lacks an operator at '(1)'"},
        {"1.5.3", "bad number"},
        {"12ab", "bad number"},
        {"0x", "bad number"},
        {"1e", "bad number"},
        {"1e400", "bad number"},
        {Repeat("(", 100'000), "nested too deeply"},
        {Repeat("-", 100'000), "nested too deeply"},
        {Repeat("1?1:", 100'000), "nested too deeply"},
    };
    for (const auto& row : cases) {
        for (const char* kind : {"IntSwissKnife", "SwissKnife"}) {
            // Loads the map and reads the node in one step, so that the same check serves faults
            // of either time. IValue gives access to both kinds of node.
            const auto evaluate = [&] { Nodes(FormulaXml(kind, row.first)).As<IValue>("F").ToString(); };
            EXPECT_THROWS_WITH(evaluate(), RuntimeException, row.second) << kind << " " << row.first.substr(0, 40);
            // Evaluated a second time to check that the message also names the node, whatever the
            // cause.
            EXPECT_THROWS_WITH(evaluate(), RuntimeException, "'F'");
        }
    }
}

TEST(Formula, NodeThatDefinesItsNamesBadlyIsRefused) {
    // Each text goes into node F after its variable A. That makes the constant A a second
    // definition of the name, and a variable that refers to F a cycle.
    const std::pair<std::string, const char*> cases[] = {
        {"<Expression Name='L'>L + 1</Expression><Formula>L</Formula>", "expression 'L' refers to itself"},
        {"<Expression Name='L'>M</Expression><Expression Name='M'>L</Expression><Formula>M</Formula>",
         "refers to itself"},
        {"<Expression Name='L'>1 +</Expression><Formula>L</Formula>", "lacks an operand"},
        {"<Constant Name='L'>A</Constant><Formula>L</Formula>", "constant 'L' is not a number"},
        {"<Constant Name='A'>1</Constant><Formula>A</Formula>", "name 'A' is defined twice"},
        {"<Expression>1</Expression><Formula>1</Formula>", "its Expression has no Name"},
        {"<pVariable Name='S'>F</pVariable><Formula>S</Formula>", "reference cycle"},
    };
    for (const auto& row : cases) {
        // The exception has to come from loading, as no value is read here.
        EXPECT_THROWS_WITH(Nodes("<Integer Name='Six'><Value>6</Value></Integer><IntSwissKnife Name='F'>"
                                 "<pVariable Name='A'>Six</pVariable>" +
                                 row.first + "</IntSwissKnife>"),
                           RuntimeException, row.second)
            << row.first.substr(0, 60);
    }
}

// The name may be a typing error in one feature, which need not cost every other.
TEST(Formula, NameThatTheNodeDoesNotDeclareSpoilsOnlyThatFeature) {
    // Call names a function without its parentheses, and Inverse uses TO in FormulaTo, where the
    // converter's value is FROM. Uses declares its names properly but reads Typo, so it becomes
    // unreadable along with it.
    const Nodes nodes(
        "<Integer Name='Six'><Value>6</Value></Integer>"
        "<IntSwissKnife Name='Typo'><pVariable Name='A'>Six</pVariable><Formula>A + B</Formula></IntSwissKnife>"
        "<SwissKnife Name='Call'><Formula>SIN + 1</Formula></SwissKnife>"
        "<IntConverter Name='Inverse'><pValue>Six</pValue><FormulaTo>TO</FormulaTo><FormulaFrom>TO</FormulaFrom>"
        "</IntConverter>"
        "<IntSwissKnife Name='Uses'><pVariable Name='T'>Typo</pVariable><Formula>T</Formula></IntSwissKnife>"
        "<IntSwissKnife Name='Fine'><pVariable Name='A'>Six</pVariable><Formula>A + 1</Formula></IntSwissKnife>");
    const std::pair<const char*, const char*> spoiled[] = {
        {"Typo", "Node 'Typo' is not readable: its formula names 'B', which the node does not declare"},
        {"Call", "names 'SIN'"},
        {"Inverse", "names 'TO'"},
        {"Uses", "its access mode is NA"},
    };
    for (const auto& row : spoiled) {
        EXPECT_FALSE(IsReadable(&nodes.Node(row.first))) << row.first;
        // Reading gives an AccessException, unlike the RuntimeException for a formula that cannot
        // be parsed.
        EXPECT_THROWS_WITH(nodes.Value(row.first).ToString(), AccessException, row.second);
    }
    EXPECT_EQ(nodes.Integer("Fine")(), 7);
}

}  // namespace
}  // namespace Kovra::Test
