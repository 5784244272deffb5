/*
 * Works out a number from a formula over other nodes. Configuration gathers the variables,
 * constants and expressions; Complete then compiles the formula against what has been gathered by
 * that time, so it has to come after the last property. Each Read fetches the variables into a
 * local array and evaluates the compiled formula over it. A variable is found by position: its
 * index among the names is also its index among the sources and the values.
 */
#include "genicam/SwissKnifeNode.h"

#include <algorithm>

namespace GenApi {

bool FormulaInputs::Configure(BaseNode& owner, const Property& property) {
    if (property.Is("pVariable")) {
        // Keeps every index inside Values: with all 128 variables present, the node's own one
        // still fits at index 128, the last.
        if (m_variables.size() == kMaxVariables) {
            owner.Refuse("it has more than %zu variables", kMaxVariables);
        }
        BaseNode& target = property.Target(Link::Needs);
        // A target may offer both interfaces; the integer one then wins, for the declared type
        // here as well as in Read.
        Source source{dynamic_cast<Scalar<int64_t>*>(&target), dynamic_cast<Scalar<double>*>(&target)};
        if (source.integer == nullptr && source.real == nullptr) {
            property.RefuseKind();
        }
        AddName(owner, m_variables,
                {property.KeptAttribute("Name"),
                 source.integer != nullptr ? FormulaType::Integer : FormulaType::Float,
                 {}});
        m_sources.push_back(source);
        owner.AddInput(target);
    } else if (property.Is("Constant") || property.Is("Expression")) {
        AddName(owner, property.Is("Constant") ? m_constants : m_expressions,
                {property.KeptAttribute("Name"), FormulaType::Integer, property.KeptText()});
    } else {
        return false;
    }
    return true;
}

void FormulaInputs::AddName(BaseNode& owner, std::vector<FormulaName>& names, FormulaName name) {
    // Names are unique across all three lists, so a constant cannot share its name with a variable
    // either.
    for (const auto* list : {&m_variables, &m_constants, &m_expressions}) {
        if (std::ranges::find(*list, name.name, &FormulaName::name) != list->end()) {
            owner.Refuse("its name '%s' is defined twice", gcstring(name.name).c_str());
        }
    }
    names.push_back(name);
}

Formula FormulaInputs::Compile(BaseNode& owner, const std::optional<std::string_view>& text, const char* element,
                               FormulaType arithmetic, const FormulaName* own) const {
    // The text is dereferenced below, which relies on Refuse not returning.
    if (!text) {
        owner.Refuse("it has no %s", element);
    }
    std::vector<FormulaName> variables = m_variables;
    if (own != nullptr) {
        // The node's own variable means what the kind says it means; a variable of that name could not be named.
        for (FormulaName& variable : variables) {
            // Blanking the name instead of erasing the entry keeps the later variables at their
            // positions. With variables A and B and an own A, the list becomes blank, B, A, and
            // the own value belongs at index 2, the place that Read returns.
            variable.name = variable.name == own->name ? std::string_view() : variable.name;
        }
        variables.push_back(*own);
    }
    Formula formula(owner, *text, {variables, m_constants, m_expressions}, arithmetic);
    if (!formula.Spoiled().empty()) {
        owner.Disable(formula.Spoiled());
    }
    return formula;
}

FormulaValue& FormulaInputs::Read(Values& values, bool ignoreCache) const {
    for (size_t i = 0; i < m_sources.size(); ++i) {
        const Source& source = m_sources[i];
        if (source.integer != nullptr) {
            values[i].integer = source.integer->Read(ignoreCache);
        } else {
            values[i].real = source.real->Read(ignoreCache);
        }
    }
    // This entry is not written here; a caller whose formula has its own variable must fill it
    // before evaluating.
    return values[m_sources.size()];
}

template <class Base, class T>
bool SwissKnife<Base, T>::Configure(const Property& property) {
    if (property.Is("Formula")) {
        m_text = property.KeptText();
        return true;
    }
    return m_inputs.Configure(*this, property) || Base::Configure(property);
}

template <class Base, class T>
void SwissKnife<Base, T>::Complete() {
    Base::Complete();
    this->LimitAccess(RO);
    m_formula = m_inputs.Compile(*this, m_text, "Formula", kFormulaTypeOf<T>);
}

template <class Base, class T>
T SwissKnife<Base, T>::Read(bool ignoreCache) {
    FormulaInputs::Values values;
    // The returned place is ignored, because Complete compiles without a variable of the node's
    // own.
    m_inputs.Read(values, ignoreCache);
    return Evaluated<T>(m_formula, values.data());
}

// The member templates are defined only in this source, so the header's extern declarations depend
// on these two instantiations.
template class SwissKnife<IntegerNode, int64_t>;
template class SwissKnife<FloatNode, double>;

}  // namespace GenApi
