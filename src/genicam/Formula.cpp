#include "genicam/Formula.h"

#include <algorithm>
#include <array>
#include <bitset>
#include <cinttypes>
#include <cmath>
#include <numbers>
#include <optional>
#include <utility>

#include "genicam/BaseNode.h"
#include "genicam/Text.h"

namespace GenApi {
namespace {

// Each level keeps at most one operand waiting, so this bounds the machine's stack as well as the compiler's.
// A table of cases written as "a ? b : (c ? d : (...))" takes two levels for each case.
constexpr int kMaxNesting = 256;
constexpr size_t kMaxSteps = size_t{1} << 20;
// A formula calls its expressions, which may call others, but never one that is being called.
constexpr size_t kMaxExpressions = 64;

bool IsDigit(char character) { return character >= '0' && character <= '9'; }

bool IsHexDigit(char character) {
    return IsDigit(character) || (character >= 'A' && character <= 'F') || (character >= 'a' && character <= 'f');
}

bool IsWordCharacter(char character) {
    return IsDigit(character) || (character >= 'A' && character <= 'Z') || (character >= 'a' && character <= 'z') ||
           character == '_' || character == '.';
}

struct Literal {
    FormulaType type;
    FormulaValue value;
    size_t length;
};

size_t CountWhile(std::string_view text, size_t from, bool (*accept)(char)) {
    while (from < text.size() && accept(text[from])) {
        ++from;
    }
    return from;
}

/// The number with which \p text begins: an integer, decimal or after "0x", or a float with a point or an exponent.
std::optional<Literal> ScanLiteral(std::string_view text) {
    size_t end = 0;
    bool isFloat = false;
    const bool isHex = text.starts_with("0x") || text.starts_with("0X");
    if (isHex) {
        end = CountWhile(text, 2, IsHexDigit);
    } else {
        end = CountWhile(text, 0, IsDigit);
        if (end < text.size() && text[end] == '.') {
            isFloat = true;
            end = CountWhile(text, end + 1, IsDigit);
        }
        if (end < text.size() && (text[end] == 'e' || text[end] == 'E')) {
            size_t digits = end + 1;
            digits += digits < text.size() && (text[digits] == '+' || text[digits] == '-') ? 1 : 0;
            if (digits < text.size() && IsDigit(text[digits])) {
                isFloat = true;
                end = CountWhile(text, digits, IsDigit);
            }
        }
    }
    if (end < text.size() && IsWordCharacter(text[end])) {
        return std::nullopt;
    }
    const std::string_view number = text.substr(0, end);
    // A decimal that no integer holds still names a number, as "-9223372036854775808" does.
    if (isFloat || (!isHex && !GenICam::ParseInteger(number))) {
        const std::optional<double> real = GenICam::ParseFloat(number);
        return real ? std::optional<Literal>({FormulaType::Float, {.real = *real}, end}) : std::nullopt;
    }
    const std::optional<int64_t> integer = GenICam::ParseInteger(number);
    return integer ? std::optional<Literal>({FormulaType::Integer, {.integer = *integer}, end}) : std::nullopt;
}

}  // namespace

enum class Formula::Code : uint8_t {
    // These use the step's argument.
    Constant,
    Variable,
    Jump,
    JumpIfZero,
    Call,  // the expression that the argument numbers: once for each evaluation, which Return then keeps
    Return,
    // Where one side of a choice must become a float as the other is one, this becomes ToFloat.
    Nothing,
    // These change the topmost value.
    ToFloat,
    ToInteger,
    FloatTruth,
    Negate,
    Absolute,
    Sign,
    Not,
    LogicalNot,
    FloatNegate,
    FloatAbsolute,
    FloatSign,
    Atan,
    Cos,
    Sin,
    Tan,
    Exp,
    Ln,
    Lg,
    Sqrt,
    Trunc,
    Floor,
    Ceil,
    Round,
    // These change the value below the topmost one.
    ToFloatBelow,
    ToIntegerBelow,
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
    FloatEqual,
    FloatUnequal,
    FloatLess,
    FloatLessOrEqual,
    FloatGreater,
    FloatGreaterOrEqual,
    FloatAdd,
    FloatSubtract,
    FloatMultiply,
    FloatDivide,
    FloatRemainder,
    FloatPower,
    RoundTo,  // a float to a number of decimals
    // These two become jumps and never reach the machine.
    LogicalOr,
    LogicalAnd,
};

/// Compiles by precedence climbing, and tells the type of each part as it goes.
class Formula::Compiler {
public:
    Compiler(Formula& formula, const FormulaScope& scope, FormulaType arithmetic)
        : m_formula(formula),
          m_owner(*formula.m_owner),
          m_steps(formula.m_steps),
          m_scope(scope),
          m_arithmetic(arithmetic),
          m_compiled(scope.expressions.size()) {
        formula.m_expressions.resize(scope.expressions.size());
        if (scope.expressions.size() > kMaxExpressions) {
            m_owner.Refuse("it has more than %zu expressions", kMaxExpressions);
        }
    }

    void Run(std::string_view text) {
        m_steps.reserve(16);
        m_rest = text;
        const FormulaType type = Expression(kConditional);
        if (!Rest().empty()) {
            Fail("lacks an operator");
        }
        if (m_peak > kMaxNesting + 1) {
            Fail("is nested too deeply");
        }
        if (m_arithmetic == FormulaType::Float && type == FormulaType::Integer) {
            Emit(Code::ToFloat);
        }
        m_formula.m_result = m_arithmetic == FormulaType::Float ? FormulaType::Float : type;
    }

private:
    using Type = FormulaType;

    struct Operator {
        std::string_view symbol;
        int precedence;
        Code integer;
        Code real;  // the same for one that works on integers only
        bool compares;
    };

    /// What a function does with an integer, and with a float.
    enum class Family : uint8_t { Arithmetic, Rounding, Real };

    struct Function {
        std::string_view name;
        Family family;
        Code integer;
        Code real;
    };

    static constexpr int kConditional = 0;
    static constexpr int kUnary = 11;
    static constexpr int kPower = 12;
    // The longer symbols come first, as the shorter ones begin them.
    static constexpr Operator kOperators[] = {
        {"||", 1, Code::LogicalOr, Code::LogicalOr, false},
        {"&&", 2, Code::LogicalAnd, Code::LogicalAnd, false},
        {"<>", 6, Code::Unequal, Code::FloatUnequal, true},
        {"<=", 7, Code::LessOrEqual, Code::FloatLessOrEqual, true},
        {">=", 7, Code::GreaterOrEqual, Code::FloatGreaterOrEqual, true},
        {"<<", 8, Code::ShiftLeft, Code::ShiftLeft, false},
        {">>", 8, Code::ShiftRight, Code::ShiftRight, false},
        {"**", kPower, Code::Power, Code::FloatPower, false},
        {"|", 3, Code::Or, Code::Or, false},
        {"^", 4, Code::Xor, Code::Xor, false},
        {"&", 5, Code::And, Code::And, false},
        {"=", 6, Code::Equal, Code::FloatEqual, true},
        {"<", 7, Code::Less, Code::FloatLess, true},
        {">", 7, Code::Greater, Code::FloatGreater, true},
        {"+", 9, Code::Add, Code::FloatAdd, false},
        {"-", 9, Code::Subtract, Code::FloatSubtract, false},
        {"*", 10, Code::Multiply, Code::FloatMultiply, false},
        {"/", 10, Code::Divide, Code::FloatDivide, false},
        {"%", 10, Code::Remainder, Code::FloatRemainder, false},
    };
    static constexpr Function kFunctions[] = {
        {"SGN", Family::Arithmetic, Code::Sign, Code::FloatSign},
        {"NEG", Family::Arithmetic, Code::Negate, Code::FloatNegate},
        {"ABS", Family::Arithmetic, Code::Absolute, Code::FloatAbsolute},
        {"TRUNC", Family::Rounding, Code::Nothing, Code::Trunc},
        {"FLOOR", Family::Rounding, Code::Nothing, Code::Floor},
        {"CEIL", Family::Rounding, Code::Nothing, Code::Ceil},
        {"ROUND", Family::Rounding, Code::Nothing, Code::Round},
        {"ATAN", Family::Real, Code::Atan, Code::Atan},
        {"COS", Family::Real, Code::Cos, Code::Cos},
        {"SIN", Family::Real, Code::Sin, Code::Sin},
        {"TAN", Family::Real, Code::Tan, Code::Tan},
        {"EXP", Family::Real, Code::Exp, Code::Exp},
        {"LN", Family::Real, Code::Ln, Code::Ln},
        {"LG", Family::Real, Code::Lg, Code::Lg},
        {"SQRT", Family::Real, Code::Sqrt, Code::Sqrt},
    };

    /// Compiles as much as binds at least as tightly as \p precedence.
    Type Expression(int precedence) {
        if (++m_nesting > kMaxNesting) {
            Fail("is nested too deeply");
        }
        Type type = Operand();
        for (const Operator* next = Peek(); next != nullptr && next->precedence >= precedence; next = Peek()) {
            m_rest.remove_prefix(next->symbol.size());
            type = RightSide(*next, type);
        }
        if (precedence == kConditional && Accept('?')) {
            Condition(type);
            type = Branch([&] { return Expression(kConditional); },
                          [&] {
                              Expect(':', "lacks a ':'");
                              return Expression(kConditional);
                          });
        }
        --m_nesting;
        return type;
    }

    Type RightSide(const Operator& binary, Type left) {
        const auto truthOfRightSide = [&] {
            Truth(Expression(binary.precedence + 1));
            return Type::Integer;
        };
        const auto constant = [&](int64_t value) {
            return [this, value] {
                Emit(Code::Constant, value);
                return Type::Integer;
            };
        };
        if (binary.integer == Code::LogicalOr) {
            Condition(left);
            return Branch(constant(1), truthOfRightSide);
        }
        if (binary.integer == Code::LogicalAnd) {
            Condition(left);
            return Branch(truthOfRightSide, constant(0));
        }
        // Powers group from the right: 2 ** 3 ** 2 is 2 ** 9.
        const size_t rightSide = m_steps.size();
        const Type right = Expression(binary.integer == Code::Power ? binary.precedence : binary.precedence + 1);
        const bool constantRightSide = m_steps.size() == rightSide + 1 && m_steps.back().code == Code::Constant;
        return EmitBinary(binary, left, right, constantRightSide);
    }

    Type EmitBinary(const Operator& binary, Type left, Type right, bool constantRightSide) {
        const bool real = binary.integer != binary.real && (left == Type::Float || right == Type::Float ||
                                                            (m_arithmetic == Type::Float && !binary.compares));
        const Type wanted = real ? Type::Float : Type::Integer;
        const Code code = real ? binary.real : binary.integer;
        if (!constantRightSide || !WithConstant(code, wanted, left, right)) {
            ConvertBoth(wanted, left, right);
            Emit(code);
        }
        return real && !binary.compares ? Type::Float : Type::Integer;
    }

    /// Folds the constant on the right into the operation, which saves the machine a step in many a formula, as
    /// "TO / 4". The operation takes the constant's place, so that a jump to that still lands where it should.
    bool WithConstant(Code code, Type wanted, Type left, Type right) {
        FormulaValue constant = m_steps.back().argument;
        if (right != wanted && wanted == Type::Float) {
            constant.real = static_cast<double>(constant.integer);
        } else if (right != wanted) {
            // Outside the integers, the machine's conversion is left to report the fault.
            if (!(constant.real >= -0x1p63 && constant.real < 0x1p63)) {
                return false;
            }
            constant.integer = static_cast<int64_t>(constant.real);
        }
        m_steps.pop_back();
        --m_depth;
        Convert(wanted, left);
        m_steps[Emit(code, 0, true)].argument = constant;
        return true;
    }

    void ConvertBoth(Type wanted, Type left, Type right) {
        if (left != wanted) {
            Emit(wanted == Type::Float ? Code::ToFloatBelow : Code::ToIntegerBelow);
        }
        Convert(wanted, right);
    }

    void Convert(Type wanted, Type type) {
        if (type != wanted) {
            Emit(wanted == Type::Float ? Code::ToFloat : Code::ToInteger);
        }
    }

    Type Operand() {
        if (Accept('(')) {
            const Type type = Expression(kConditional);
            Expect(')', "lacks a ')'");
            return type;
        }
        if (Accept('-')) {
            return Arithmetic(Code::Negate, Code::FloatNegate, Expression(kUnary));
        }
        if (Accept('+')) {
            return Expression(kUnary);
        }
        if (Accept('~')) {
            Convert(Type::Integer, Expression(kUnary));
            Emit(Code::Not);
            return Type::Integer;
        }
        if (Accept('!')) {
            Condition(Expression(kUnary));
            Emit(Code::LogicalNot);
            return Type::Integer;
        }
        return Word();
    }

    /// An operation of one value that keeps its type, except that float arithmetic makes it a float.
    Type Arithmetic(Code integer, Code real, Type type) {
        if (m_arithmetic == Type::Float) {
            Convert(Type::Float, type);
            type = Type::Float;
        }
        Emit(type == Type::Float ? real : integer);
        return type;
    }

    Type Word() {
        const std::string_view rest = Rest();
        if (!rest.empty() && (IsDigit(rest.front()) || (rest.front() == '.' && rest.size() > 1 && IsDigit(rest[1])))) {
            const std::optional<Literal> literal = ScanLiteral(rest);
            if (!literal) {
                Fail("has a bad number");
            }
            m_rest.remove_prefix(literal->length);
            return EmitConstant(literal->type, literal->value);
        }
        const std::string_view word(rest.begin(), std::ranges::find_if_not(rest, IsWordCharacter));
        if (word.empty()) {
            Fail("lacks an operand");
        }
        m_rest.remove_prefix(word.size());
        return Named(word);
    }

    /// What the node declares comes first: some name a variable EXP.
    Type Named(std::string_view word) {
        const auto named = [&](std::span<const FormulaName> names) {
            return std::ranges::find(names, word, &FormulaName::name);
        };
        if (const auto variable = named(m_scope.variables); variable != m_scope.variables.end()) {
            Emit(Code::Variable, variable - m_scope.variables.begin());
            return variable->type;
        }
        if (const auto constant = named(m_scope.constants); constant != m_scope.constants.end()) {
            return NamedConstant(*constant);
        }
        if (const auto expression = named(m_scope.expressions); expression != m_scope.expressions.end()) {
            return NamedExpression(static_cast<size_t>(expression - m_scope.expressions.begin()));
        }
        if (word == "E" || word == "PI") {
            AcceptEmptyParentheses();
            return EmitConstant(Type::Float, {.real = word == "E" ? std::numbers::e : std::numbers::pi});
        }
        if (const auto function = std::ranges::find(kFunctions, word, &Function::name);
            function != std::end(kFunctions) && Rest().starts_with('(')) {
            return Call(*function);
        }
        // The rest is still compiled, so that a broken formula is refused all the same.
        if (m_formula.m_spoiled.empty()) {
            m_formula.m_spoiled = GenICam::FormatDescription("its formula names '%s', which the node does not declare",
                                                             gcstring(word).c_str());
        }
        return EmitConstant(Type::Integer, {.integer = 0});
    }

    Type NamedConstant(const FormulaName& constant) {
        std::string_view text = GenICam::Trim(constant.text);
        const bool negative = text.starts_with('-');
        text.remove_prefix(negative || text.starts_with('+') ? 1 : 0);
        const std::optional<Literal> literal = ScanLiteral(text);
        if (!literal || literal->length != text.size() || text.empty()) {
            m_owner.Refuse("its constant '%s' is not a number", gcstring(constant.name).c_str());
        }
        FormulaValue value = literal->value;
        if (negative && literal->type == Type::Float) {
            value.real = -value.real;
        } else if (negative) {
            value.integer = static_cast<int64_t>(0 - static_cast<uint64_t>(value.integer));
        }
        return EmitConstant(literal->type, value);
    }

    /// Compiled once, where it is first named, in the scope of the formula that names it, and called from there on:
    /// expressions that name each other would otherwise grow without bound.
    Type NamedExpression(size_t index) {
        Compiled& compiled = m_compiled[index];
        if (compiled.state == Compiled::Compiling) {
            m_owner.Refuse("its expression '%s' refers to itself", gcstring(m_scope.expressions[index].name).c_str());
        }
        if (compiled.state == Compiled::Not) {
            compiled.state = Compiled::Compiling;
            const size_t over = Emit(Code::Jump);
            const int depth = std::exchange(m_depth, 0);
            const int peak = std::exchange(m_peak, 0);
            const std::string_view resume = std::exchange(m_rest, m_scope.expressions[index].text);
            const Type type = Expression(kConditional);
            if (!Rest().empty()) {
                Fail("lacks an operator");
            }
            m_rest = resume;
            Emit(Code::Return, static_cast<int64_t>(index));
            m_formula.m_expressions[index] = over + 1;
            compiled = {Compiled::Done, type, m_peak};
            m_depth = depth;
            m_peak = peak;
            m_steps[over].argument.integer = std::ssize(m_steps);
        }
        m_peak = std::max(m_peak, m_depth + compiled.peak);
        Emit(Code::Call, static_cast<int64_t>(index));
        ++m_depth;
        return compiled.type;
    }

    Type Call(const Function& function) {
        Expect('(', "lacks a '('");
        Type type = Expression(kConditional);
        if (function.real == Code::Round && Accept(',')) {
            Convert(Type::Float, type);
            Convert(Type::Integer, Expression(kConditional));
            Emit(Code::RoundTo);
            type = Type::Float;
        } else if (function.family == Family::Arithmetic) {
            type = Arithmetic(function.integer, function.real, type);
        } else if (function.family == Family::Real || type == Type::Float) {
            // Rounding an integer leaves it as it is.
            Convert(Type::Float, type);
            Emit(function.real);
            type = Type::Float;
        }
        Expect(')', "lacks a ')'");
        return type;
    }

    void AcceptEmptyParentheses() {
        if (Rest().starts_with('(')) {
            m_rest.remove_prefix(1);
            Expect(')', "lacks a ')'");
        }
    }

    /// Leaves an integer that is zero where the value is.
    void Condition(Type type) {
        if (type == Type::Float) {
            Emit(Code::FloatTruth);
        }
    }

    /// Leaves 1 where the value is not zero, else 0.
    void Truth(Type type) {
        Condition(type);
        Emit(Code::Constant, 0);
        Emit(Code::Unequal);
    }

    /// Only the side that the topmost value chooses is evaluated, so a formula can guard its own division. Where
    /// one side gives a float, so do both.
    template <class Then, class Else>
    Type Branch(const Then& compileThen, const Else& compileElse) {
        const size_t toElse = Emit(Code::JumpIfZero);
        const int depth = m_depth;
        const Type thenType = compileThen();
        const size_t conversion = Emit(Code::Nothing);
        const size_t toEnd = Emit(Code::Jump);
        m_steps[toElse].argument.integer = std::ssize(m_steps);
        m_depth = depth;
        const Type elseType = compileElse();
        if (thenType == elseType) {
            m_steps[toEnd].argument.integer = std::ssize(m_steps);
            return thenType;
        }
        (thenType == Type::Integer ? m_steps[conversion].code : m_steps[Emit(Code::ToFloat)].code) = Code::ToFloat;
        m_steps[toEnd].argument.integer = std::ssize(m_steps);
        return Type::Float;
    }

    Type EmitConstant(Type type, FormulaValue value) {
        m_steps[Emit(Code::Constant)].argument = value;
        return type;
    }

    size_t Emit(Code code, int64_t argument = 0, bool withConstant = false) {
        if (m_steps.size() == kMaxSteps) {
            Fail("is too long");
        }
        m_steps.push_back({code, withConstant, {.integer = argument}});
        // What the step does to the depth of the machine's stack.
        const bool pushes = code == Code::Constant || code == Code::Variable;
        const bool pops = code == Code::JumpIfZero || (code >= Code::Or && !withConstant);
        m_depth += pushes ? 1 : pops ? -1 : 0;
        m_peak = std::max(m_peak, m_depth);
        return m_steps.size() - 1;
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

    Formula& m_formula;
    const BaseNode& m_owner;
    std::vector<Step>& m_steps;
    const FormulaScope& m_scope;
    const FormulaType m_arithmetic;
    std::string_view m_rest;
    struct Compiled {
        enum State : uint8_t { Not, Compiling, Done } state = Not;
        Type type = Type::Integer;
        int peak = 0;  // the most values that its steps add to the stack
    };

    std::vector<Compiled> m_compiled;  // one for each expression of the scope
    int m_nesting = 0;
    int m_depth = 0;  // of the machine's stack after the steps so far
    int m_peak = 0;
};

Formula::Formula(const BaseNode& owner, std::string_view text, const FormulaScope& scope, FormulaType arithmetic)
    : m_owner(&owner) {
    Compiler(*this, scope, arithmetic).Run(text);
}

int64_t Formula::EvaluateInteger(const FormulaValue* values) const {
    const FormulaValue result = Evaluate(values);
    return m_result == FormulaType::Integer ? result.integer : ToInteger(result.real);
}

double Formula::EvaluateFloat(const FormulaValue* values) const {
    const FormulaValue result = Evaluate(values);
    return m_result == FormulaType::Float ? result.real : static_cast<double>(result.integer);
}

FormulaValue Formula::Evaluate(const FormulaValue* values) const {
    if (!m_spoiled.empty()) {
        GENICAM_THROW(RuntimeException, "Node '%s' cannot be worked out: %s.", m_owner->Name(), m_spoiled.c_str());
    }
    // The bottom slot is never used, so that the topmost value is always in reach.
    std::array<FormulaValue, kMaxNesting + 3> stack;
    stack[0].integer = 0;
    size_t size = 1;
    // Each expression's value, once worked out.
    std::array<FormulaValue, kMaxExpressions> kept;
    std::bitset<kMaxExpressions> known;
    std::array<size_t, kMaxExpressions> returns;
    size_t calls = 0;
    const Step* const steps = m_steps.data();
    for (size_t next = 0, count = m_steps.size(); next < count;) {
        const Step& step = steps[next++];
        // An operation of one value changes the topmost; one of two changes the one below with the topmost, unless
        // its right side is its argument. One switch serves them all, as a second would cost a second jump.
        FormulaValue* top = &stack[size - 1];
        FormulaValue right = step.argument;
        if (step.code >= Code::Or && !step.withConstant) {
            right = *top--;
            --size;
        }
        const int64_t b = right.integer;
        const double y = right.real;
        // Unsigned numbers wrap around where signed ones would overflow.
        const auto ua = static_cast<uint64_t>(top->integer);
        const auto ub = static_cast<uint64_t>(b);
        switch (step.code) {
            case Code::Constant: stack[size++] = right; break;
            case Code::Variable: stack[size++] = values[b]; break;
            case Code::Jump: next = static_cast<size_t>(b); break;
            case Code::JumpIfZero: next = stack[--size].integer == 0 ? static_cast<size_t>(b) : next; break;
            case Code::Call:
                if (known[static_cast<size_t>(b)]) {
                    stack[size++] = kept[static_cast<size_t>(b)];
                } else {
                    returns[calls++] = next;
                    next = m_expressions[static_cast<size_t>(b)];
                }
                break;
            case Code::Return:
                kept[static_cast<size_t>(b)] = *top;
                known.set(static_cast<size_t>(b));
                next = returns[--calls];
                break;
            case Code::Nothing: break;
            case Code::ToFloat: top->real = static_cast<double>(top->integer); break;
            case Code::ToInteger: top->integer = ToInteger(top->real); break;
            case Code::FloatTruth: top->integer = top->real != 0; break;
            case Code::Negate: top->integer = static_cast<int64_t>(0 - ua); break;
            case Code::Absolute: top->integer = top->integer < 0 ? static_cast<int64_t>(0 - ua) : top->integer; break;
            case Code::Sign: top->integer = (top->integer > 0) - (top->integer < 0); break;
            case Code::Not: top->integer = ~top->integer; break;
            case Code::LogicalNot: top->integer = top->integer == 0; break;
            case Code::FloatNegate: top->real = -top->real; break;
            case Code::FloatAbsolute: top->real = std::fabs(top->real); break;
            case Code::FloatSign: top->real = (top->real > 0) - (top->real < 0); break;
            case Code::Atan: top->real = std::atan(top->real); break;
            case Code::Cos: top->real = std::cos(top->real); break;
            case Code::Sin: top->real = std::sin(top->real); break;
            case Code::Tan: top->real = std::tan(top->real); break;
            case Code::Exp: top->real = std::exp(top->real); break;
            case Code::Ln: top->real = std::log(top->real); break;
            case Code::Lg: top->real = std::log10(top->real); break;
            case Code::Sqrt: top->real = std::sqrt(top->real); break;
            case Code::Trunc: top->real = std::trunc(top->real); break;
            case Code::Floor: top->real = std::floor(top->real); break;
            case Code::Ceil: top->real = std::ceil(top->real); break;
            case Code::Round: top->real = std::round(top->real); break;
            case Code::ToFloatBelow: top[-1].real = static_cast<double>(top[-1].integer); break;
            case Code::ToIntegerBelow: top[-1].integer = ToInteger(top[-1].real); break;
            case Code::Or: top->integer |= b; break;
            case Code::Xor: top->integer ^= b; break;
            case Code::And: top->integer &= b; break;
            case Code::Equal: top->integer = top->integer == b; break;
            case Code::Unequal: top->integer = top->integer != b; break;
            case Code::Less: top->integer = top->integer < b; break;
            case Code::LessOrEqual: top->integer = top->integer <= b; break;
            case Code::Greater: top->integer = top->integer > b; break;
            case Code::GreaterOrEqual: top->integer = top->integer >= b; break;
            case Code::ShiftLeft:
            case Code::ShiftRight: top->integer = Shift(step.code, top->integer, b); break;
            case Code::Add: top->integer = static_cast<int64_t>(ua + ub); break;
            case Code::Subtract: top->integer = static_cast<int64_t>(ua - ub); break;
            case Code::Multiply: top->integer = static_cast<int64_t>(ua * ub); break;
            case Code::Divide:
            case Code::Remainder: top->integer = Divide(step.code, top->integer, b); break;
            case Code::Power: top->integer = Power(top->integer, b); break;
            case Code::FloatEqual: top->integer = top->real == y; break;
            case Code::FloatUnequal: top->integer = top->real != y; break;
            case Code::FloatLess: top->integer = top->real < y; break;
            case Code::FloatLessOrEqual: top->integer = top->real <= y; break;
            case Code::FloatGreater: top->integer = top->real > y; break;
            case Code::FloatGreaterOrEqual: top->integer = top->real >= y; break;
            case Code::FloatAdd: top->real += y; break;
            case Code::FloatSubtract: top->real -= y; break;
            case Code::FloatMultiply: top->real *= y; break;
            // Doubles divide by zero as doubles do: a camera's register that reads 0 makes a rate infinite, not
            // unreadable. An integer formula still has no value for it once the result is made an integer.
            case Code::FloatDivide: top->real /= y; break;
            case Code::FloatRemainder: top->real = std::fmod(top->real, y); break;
            case Code::FloatPower: top->real = std::pow(top->real, y); break;
            default: top->real = RoundTo(top->real, b);
        }
    }
    return stack[1];
}

void Formula::Fail(const char* what) const {
    GENICAM_THROW(RuntimeException, "%s in the formula of node '%s'.", what, m_owner->Name());
}

int64_t Formula::ToInteger(double value) const {
    if (!(value >= -0x1p63 && value < 0x1p63)) {
        GENICAM_THROW(RuntimeException, "The formula of node '%s' gives %g, which no integer holds.", m_owner->Name(),
                      value);
    }
    return static_cast<int64_t>(value);
}

int64_t Formula::Divide(Code code, int64_t left, int64_t right) const {
    if (right == 0) {
        Fail("Division by zero");
    }
    // The processor traps on the smallest number over -1.
    if (code == Code::Divide) {
        return right == -1 ? static_cast<int64_t>(0 - static_cast<uint64_t>(left)) : left / right;
    }
    return right == -1 ? 0 : left % right;
}

int64_t Formula::Shift(Code code, int64_t left, int64_t right) const {
    if (right < 0 || right > 63) {
        GENICAM_THROW(RuntimeException, "Shift by %" PRId64 " in the formula of node '%s'.", right, m_owner->Name());
    }
    return code == Code::ShiftLeft ? static_cast<int64_t>(static_cast<uint64_t>(left) << right) : left >> right;
}

int64_t Formula::Power(int64_t base, int64_t exponent) const {
    if (exponent < 0) {
        // The whole part of 1 / base**-exponent.
        if (base == 0) {
            Fail("Division by zero");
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

double Formula::RoundTo(double value, int64_t decimals) {
    const double scale = std::pow(10.0, static_cast<double>(std::clamp<int64_t>(decimals, -308, 308)));
    const double scaled = value * scale;
    // Where the scaled value is out of reach, it has no more decimals to round away.
    return std::isfinite(scaled) ? std::round(scaled) / scale : value;
}

}  // namespace GenApi
