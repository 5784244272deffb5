#pragma once

#include <array>
#include <optional>
#include <string_view>
#include <type_traits>
#include <vector>

#include "genicam/Formula.h"
#include "genicam/NumberNodes.h"

namespace GenApi {

/// What the formulas of a node may name: its variables, which are other nodes, and the constants and expressions
/// that it defines.
class FormulaInputs {
public:
    static constexpr size_t kMaxVariables = 128;
    /// Room for the variables and one more, which the node fills in itself.
    using Values = std::array<FormulaValue, kMaxVariables + 1>;

    /// Takes pVariable, Constant and Expression.
    bool Configure(BaseNode& owner, const Property& property);
    /// Compiles \p text, which the element \p element gave, if any, once. \p own names the variable that the node
    /// fills in after the others, if any. A formula that names what the node does not declare takes away \p owner's
    /// access, and says why.
    Formula Compile(BaseNode& owner, const std::optional<std::string_view>& text, const char* element,
                    FormulaType arithmetic, const FormulaName* own = nullptr) const;
    /// Reads each variable once, so that a formula sees one value of a register that keeps changing. Returns where
    /// the node's own variable goes.
    FormulaValue& Read(Values& values, bool ignoreCache) const;

private:
    struct Source {
        Scalar<int64_t>* integer;
        Scalar<double>* real;
    };

    void AddName(BaseNode& owner, std::vector<FormulaName>& names, FormulaName name);

    std::vector<FormulaName> m_variables;
    std::vector<Source> m_sources;  // one for each variable
    std::vector<FormulaName> m_constants;
    std::vector<FormulaName> m_expressions;
};

template <class T>
constexpr FormulaType kFormulaTypeOf = std::is_integral_v<T> ? FormulaType::Integer : FormulaType::Float;

template <class T>
T Evaluated(const Formula& formula, const FormulaValue* values) {
    if constexpr (std::is_integral_v<T>) {
        return formula.EvaluateInteger(values);
    } else {
        return formula.EvaluateFloat(values);
    }
}

template <class T>
FormulaValue ToFormulaValue(T value) {
    if constexpr (std::is_integral_v<T>) {
        return {.integer = value};
    } else {
        return {.real = value};
    }
}

/// The kinds IntSwissKnife and SwissKnife: a read-only number worked out from other nodes, in integer or in float
/// arithmetic as \p T says.
template <class Base, class T>
class SwissKnife final : public Base {
public:
    using Base::Base;

    bool Configure(const Property& property) override;
    void Complete() override;
    T Read(bool ignoreCache) override;

private:
    void Store(T, bool) override { this->RefuseWrite(); }

    std::optional<std::string_view> m_text;
    FormulaInputs m_inputs;
    Formula m_formula;
};

using IntSwissKnifeNode = SwissKnife<IntegerNode, int64_t>;
using SwissKnifeNode = SwissKnife<FloatNode, double>;

extern template class SwissKnife<IntegerNode, int64_t>;
extern template class SwissKnife<FloatNode, double>;

}  // namespace GenApi
