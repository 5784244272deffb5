#include "genicam/Formula.h"

#include <algorithm>
#include <array>
#include <cinttypes>

#include "genicam/BaseNode.h"
#include "genicam/Text.h"

namespace GenApi {
namespace {

// Each level keeps at most one operand waiting, so this bounds the machine's stack as well as the compiler's.
// A table of cases written as "a ? b : (c ? d : (...))" takes two levels for each case.
constexpr int kMaxNesting = 256;

bool IsDigit(char character) { return character >= '0' && character <= '9'; }

bool IsWordCharacter(char character) {
    return IsDigit(character) || (character >= 'A' && character <= 'Z') || (character >= 'a' && character <= 'z') ||
           character == '_' || character == '.';
}

}  // namespace

enum class Formula::Code : uint8_t {
    // These use the step's argument.
    Constant,
    Variable,
    Jump,
    JumpIfZero,
    // These replace the two topmost values by one.
    Or,
    Xor,
    And,
    Equal,
    Unequal,
    Less,
    LessOrEqual,
    Greater,
    GreaterOrEqual,
    ShiftLeft,
    ShiftRight,
    Add,
    Subtract,
    Multiply,
    Divide,
    Remainder,
    Power,
    // These two become jumps and never reach the machine.
    LogicalOr,
    LogicalAnd,
};

/// Compiles by precedence climbing.
class Formula::Compiler {
public:
    Compiler(Formula& formula, std::string_view text, std::span<const std::string_view> variables)
        : m_owner(*formula.m_owner), m_steps(formula.m_steps), m_rest(text), m_variables(variables) {}

    void Run() {
        m_steps.reserve(16);
        Expression(kConditional);
        if (!Rest().empty()) {
            Fail("lacks an operator");
        }
    }

private:
    struct Operator {
        std::string_view symbol;
        int precedence;
        Code code;
    };

    static constexpr int kConditional = 0;
    static constexpr int kUnary = 11;
    static constexpr int kPower = 12;
    // The longer symbols come first, as the shorter ones begin them.
    static constexpr Operator kOperators[] = {
        {"||", 1, Code::LogicalOr},
        {"&&", 2, Code::LogicalAnd},
        {"<>", 6, Code::Unequal},
        {"<=", 7, Code::LessOrEqual},
        {">=", 7, Code::GreaterOrEqual},
        {"<<", 8, Code::ShiftLeft},
        {">>", 8, Code::ShiftRight},
        {"**", kPower, Code::Power},
        {"|", 3, Code::Or},
        {"^", 4, Code::Xor},
        {"&", 5, Code::And},
        {"=", 6, Code::Equal},
        {"<", 7, Code::Less},
        {">", 7, Code::Greater},
        {"+", 9, Code::Add},
        {"-", 9, Code::Subtract},
        {"*", 10, Code::Multiply},
        {"/", 10, Code::Divide},
        {"%", 10, Code::Remainder},
    };

    /// Compiles as much as binds at least as tightly as \p precedence.
    void Expression(int precedence) {
        if (++m_nesting > kMaxNesting) {
            Fail("is nested too deeply");
        }
        Operand();
        for (const Operator* next = Peek(); next != nullptr && next->precedence >= precedence; next = Peek()) {
            m_rest.remove_prefix(next->symbol.size());
            RightSide(*next);
        }
        if (precedence == kConditional && Accept('?')) {
            Branch([&] { Expression(kConditional); },
                   [&] {
                       Expect(':', "lacks a ':'");
                       Expression(kConditional);
                   });
        }
        --m_nesting;
    }

    void RightSide(const Operator& binary) {
        const auto truthOfRightSide = [&] {
            Expression(binary.precedence + 1);
            EmitWithConstant(Code::Unequal, 0);
        };
        if (binary.code == Code::LogicalOr) {
            Branch([&] { Emit(Code::Constant, 1); }, truthOfRightSide);
        } else if (binary.code == Code::LogicalAnd) {
            Branch(truthOfRightSide, [&] { Emit(Code::Constant, 0); });
        } else {
            // Powers group from the right: 2 ** 3 ** 2 is 2 ** 9.
            Expression(binary.code == Code::Power ? binary.precedence : binary.precedence + 1);
            Emit(binary.code);
        }
    }

    void Operand() {
        if (Accept('(')) {
            Expression(kConditional);
            Expect(')', "lacks a ')'");
        } else if (Accept('-')) {
            Unary(Code::Multiply, -1);
        } else if (Accept('+')) {
            Unary(Code::Add, 0);
        } else if (Accept('~')) {
            Unary(Code::Xor, -1);
        } else if (Accept('!')) {
            Unary(Code::Equal, 0);
        } else {
            Word();
        }
    }

    /// Every unary operator is a binary one with a constant.
    void Unary(Code code, int64_t constant) {
        Expression(kUnary);
        EmitWithConstant(code, constant);
    }

    void Word() {
        const std::string_view word(m_rest.begin(), std::ranges::find_if_not(m_rest, IsWordCharacter));
        if (word.empty()) {
            Fail("lacks an operand");
        }
        if (const auto variable = std::ranges::find(m_variables, word); variable != m_variables.end()) {
            Emit(Code::Variable, variable - m_variables.begin());
        } else if (const auto number = GenICam::ParseInteger(word)) {
            Emit(Code::Constant, *number);
        } else {
            Fail(IsDigit(word.front()) ? "has a bad number" : "uses an unknown name");
        }
        m_rest.remove_prefix(word.size());
    }

    /// Only the side that the topmost value chooses is evaluated, so a formula can guard its own division.
    template <class Then, class Else>
    void Branch(const Then& compileThen, const Else& compileElse) {
        const size_t toElse = Emit(Code::JumpIfZero);
        compileThen();
        const size_t toEnd = Emit(Code::Jump);
        m_steps[toElse].argument = std::ssize(m_steps);
        compileElse();
        m_steps[toEnd].argument = std::ssize(m_steps);
    }

    size_t Emit(Code code, int64_t argument = 0) {
        m_steps.push_back({code, argument});
        return m_steps.size() - 1;
    }

    void EmitWithConstant(Code code, int64_t constant) {
        Emit(Code::Constant, constant);
        Emit(code);
    }

    std::string_view Rest() { return m_rest = GenICam::Trim(m_rest); }

    const Operator* Peek() {
        const std::string_view rest = Rest();
        const auto* const found = std::ranges::find_if(kOperators, [&](const Operator& candidate) {
            return rest.starts_with(candidate.symbol.front()) && rest.starts_with(candidate.symbol);
        });
        return found != std::end(kOperators) ? found : nullptr;
    }

    bool Accept(char symbol) {
        const bool found = Rest().starts_with(symbol);
        m_rest.remove_prefix(found ? 1 : 0);
        return found;
    }

    void Expect(char symbol, const char* complaint) {
        if (!Accept(symbol)) {
            Fail(complaint);
        }
    }

    [[noreturn]] void Fail(const char* complaint) const {
        m_owner.Refuse("its formula %s at '%s'", complaint, gcstring(m_rest.substr(0, 40)).c_str());
    }

    const BaseNode& m_owner;
    std::vector<Step>& m_steps;
    std::string_view m_rest;
    std::span<const std::string_view> m_variables;
    int m_nesting = 0;
};

Formula::Formula(const BaseNode& owner, std::string_view text, std::span<const std::string_view> variables)
    : m_owner(&owner) {
    Compiler(*this, text, variables).Run();
}

int64_t Formula::Evaluate(const int64_t* values) const {
    std::array<int64_t, kMaxNesting + 1> stack;
    size_t size = 0;
    for (size_t next = 0; next < m_steps.size();) {
        const Step& step = m_steps[next++];
        switch (step.code) {
            case Code::Constant: stack[size++] = step.argument; break;
            case Code::Variable: stack[size++] = values[step.argument]; break;
            case Code::Jump: next = static_cast<size_t>(step.argument); break;
            case Code::JumpIfZero: next = stack[--size] == 0 ? static_cast<size_t>(step.argument) : next; break;
            default: --size; stack[size - 1] = Apply(step.code, stack[size - 1], stack[size]);
        }
    }
    return stack[0];
}

int64_t Formula::Apply(Code code, int64_t left, int64_t right) const {
    if (code == Code::Power) {
        return Power(left, right);
    }
    if ((code == Code::Divide || code == Code::Remainder) && right == 0) {
        GENICAM_THROW(RuntimeException, "Division by zero in the formula of node '%s'.", m_owner->Name());
    }
    if ((code == Code::ShiftLeft || code == Code::ShiftRight) && (right < 0 || right > 63)) {
        GENICAM_THROW(RuntimeException, "Shift by %" PRId64 " in the formula of node '%s'.", right, m_owner->Name());
    }
    // Unsigned numbers wrap around where signed ones would overflow.
    const auto a = static_cast<uint64_t>(left);
    const auto b = static_cast<uint64_t>(right);
    switch (code) {
        case Code::Or: return left | right;
        case Code::Xor: return left ^ right;
        case Code::And: return left & right;
        case Code::Equal: return left == right;
        case Code::Unequal: return left != right;
        case Code::Less: return left < right;
        case Code::LessOrEqual: return left <= right;
        case Code::Greater: return left > right;
        case Code::GreaterOrEqual: return left >= right;
        case Code::ShiftLeft: return static_cast<int64_t>(a << b);
        case Code::ShiftRight: return left >> right;
        case Code::Add: return static_cast<int64_t>(a + b);
        case Code::Subtract: return static_cast<int64_t>(a - b);
        case Code::Multiply: return static_cast<int64_t>(a * b);
        // The processor traps on the smallest number over -1.
        case Code::Divide: return right == -1 ? static_cast<int64_t>(0 - a) : left / right;
        default: return right == -1 ? 0 : left % right;
    }
}

int64_t Formula::Power(int64_t base, int64_t exponent) const {
    if (exponent < 0) {
        // The whole part of 1 / base**-exponent.
        if (base == 0) {
            GENICAM_THROW(RuntimeException, "Division by zero in the formula of node '%s'.", m_owner->Name());
        }
        return base == 1 ? 1 : base == -1 ? (exponent % 2 == 0 ? 1 : -1) : 0;
    }
    // Wraps around as multiplication does; squaring takes at most 63 steps whatever the exponent.
    uint64_t result = 1;
    for (auto factor = static_cast<uint64_t>(base), rest = static_cast<uint64_t>(exponent); rest != 0; rest >>= 1) {
        if ((rest & 1) != 0) {
            result *= factor;
        }
        factor *= factor;
    }
    return static_cast<int64_t>(result);
}

}  // namespace GenApi
