#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace GenApi {

class BaseNode;

/// Whether a number of a formula is a 64-bit integer or a double. Which one each step handles is known when the
/// formula is compiled, so a value carries no tag.
enum class FormulaType : uint8_t { Integer, Float };

union FormulaValue {
    int64_t integer;
    double real;
};

/// A name that a formula may use: a variable, whose value is given to each evaluation, or a constant or an
/// expression that the node defines by its text.
struct FormulaName {
    std::string_view name;
    FormulaType type = FormulaType::Integer;  // of a variable
    std::string_view text;                    // of a constant or an expression
};

/// What a formula may name, besides its functions.
struct FormulaScope {
    std::span<const FormulaName> variables;
    std::span<const FormulaName> constants;
    std::span<const FormulaName> expressions;
};

/// An expression, compiled once into the steps of a stack machine.
///
/// The operators and their precedence are those of C, except that equality is "=" and "<>", and that "**" raises to a
/// power: it binds more tightly than a sign, and groups from the right. The functions are SGN, NEG, ABS, ATAN, COS,
/// SIN, TAN, EXP, LN, LG, SQRT, TRUNC, FLOOR, CEIL, ROUND with or without a number of decimals, and the constants E
/// and PI; a name that the node declares wins over them.
///
/// In integer arithmetic, integers stay integers and wrap around; a float constant or a function of floats makes
/// the operation it takes part in one of doubles, as in C, and the result is cut towards zero. In float arithmetic
/// every number is a double. The bitwise operators and shifts work on integers in both.
class Formula {
public:
    Formula() = default;
    /// Refuses the description of \p owner if \p text is broken, nested too deeply or too long. A name that \p scope
    /// does not declare spoils only this formula: see Spoiled.
    Formula(const BaseNode& owner, std::string_view text, const FormulaScope& scope, FormulaType arithmetic);

    /// Why the formula cannot be evaluated, or empty.
    const std::string& Spoiled() const { return m_spoiled; }
    FormulaType ResultType() const { return m_result; }

    /// \p values are those of the scope's variables, in the same order, each in the member of its type.
    /// \throws RuntimeException for a division by zero, 0 to a negative power included, a shift by less than 0 or more
    /// than 63, a float result that no integer holds, or a spoiled formula.
    int64_t EvaluateInteger(const FormulaValue* values) const;
    double EvaluateFloat(const FormulaValue* values) const;

private:
    enum class Code : uint8_t;
    class Compiler;

    struct Step {
        Code code;
        bool withConstant;  // a binary operation whose right side is the argument
        FormulaValue argument;
    };

    FormulaValue Evaluate(const FormulaValue* values) const;
    [[noreturn]] void Fail(const char* what) const;
    int64_t ToInteger(double value) const;
    int64_t Divide(Code code, int64_t left, int64_t right) const;
    int64_t Shift(Code code, int64_t left, int64_t right) const;
    int64_t Power(int64_t base, int64_t exponent) const;
    static double RoundTo(double value, int64_t decimals);

    const BaseNode* m_owner = nullptr;
    std::vector<Step> m_steps;
    std::vector<size_t> m_expressions;  // where the steps of each expression begin
    FormulaType m_result = FormulaType::Integer;
    std::string m_spoiled;
};

}  // namespace GenApi
