#include <limits>

#include "Fixtures.h"

namespace Kovra::Test {
namespace {

int64_t Evaluate(const std::string& formula) {
    const Nodes nodes(
        "<Integer Name='Six'><Value>6</Value></Integer><Integer Name='Zero'/>"
        "<IntSwissKnife Name='F'><pVariable Name='A'>Six</pVariable><pVariable Name='Z'>Zero</pVariable>"
        "<Formula><![CDATA[" +
        formula + "]]></Formula></IntSwissKnife>");
    return nodes.Integer("F")();
}

std::string Repeat(const std::string& text, int count) {
    std::string repeated;
    for (int i = 0; i < count; ++i) {
        repeated += text;
    }
    return repeated;
}

TEST(Formula, OperatorsBindAsInC) {
    constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
    const std::pair<std::string, int64_t> cases[] = {
        {"1 + A * 2", 13},
        {"(1 + A) * 2", 14},
        {"20 - A - 4", 10},
        {"-7 / 2 * 10 + -7 % 4", -33},
        {"1 << 2 + 1", 8},
        {"-8 >> 1", -4},
        {"1 | A ^ 0xF & 3", 5},
        {"~A + !A + !Z + +1", -5},
        {"(A<6) + (A<=6)*2 + (A>6)*4 + (A>=6)*8 + (A=6)*16 + (A<>6)*32", 26},
        {"1 < 2 = 1", 1},
        {"A || Z && Z", 1},
        {"A && 4", 1},
        {"Z ? 1 : A > 5 ? 2 : 3", 2},
        {"A ? Z ? 1 : 2 : 3", 2},
        {"(Z ? A / Z : 5) + (Z && A / Z) + (A || A / Z)", 6},
        {"0x7FFFFFFFFFFFFFFF + 1", kMin},
        {"0x8000000000000000 / -1 + 0x8000000000000000 % -1", kMin},
        {"2 ** 3 ** 2 + -2 ** 2 * 3", 500},
        {"A ** 0 + 2 ** -1 + (-1) ** -3 + 1 ** -A", 1},
        {"3 ** 40 - 3 ** 20 * 3 ** 20 + 2 ** 64 + (-2) ** 63", kMin},
        {Repeat("1+(", 127) + "1" + Repeat(")", 127), 128},
        {Repeat("(A = 5) ? 1 : (", 120) + "2" + Repeat(")", 120), 2},
        {Repeat("1+", 20'000) + "0", 20'000},
    };
    for (const auto& [formula, expected] : cases) {
        EXPECT_EQ(Evaluate(formula), expected) << formula.substr(0, 80);
    }
}

TEST(Formula, FaultsNameTheNodeAndTheCause) {
    const std::pair<std::string, const char*> cases[] = {
        {"A / Z", "Division by zero"},
        {"A % Z", "Division by zero"},
        {"Z ** -1", "Division by zero"},
        {"2 **", "lacks an operand"},
        {"1 << 64", "Shift by 64"},
        {"1 >> -1", "Shift by -1"},
        {"", "lacks an operand"},
        {"1 +", "lacks an operand"},
        {"1 2", "lacks an operator"},
        {"(1", "lacks a ')'"},
        {"1 ? 2", "lacks a ':'"},
        {"B", "unknown name at 'B'"},
        {"1.5", "bad number"},
        {Repeat("(", 100'000), "nested too deeply"},
        {Repeat("-", 100'000), "nested too deeply"},
        {Repeat("1?1:", 100'000), "nested too deeply"},
    };
    for (const auto& row : cases) {
        EXPECT_THROWS_WITH(Evaluate(row.first), RuntimeException, row.second);
        EXPECT_THROWS_WITH(Evaluate(row.first), RuntimeException, "'F'");
    }
}

}  // namespace
}  // namespace Kovra::Test
