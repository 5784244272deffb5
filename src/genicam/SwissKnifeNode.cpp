#include "genicam/SwissKnifeNode.h"

#include <algorithm>
#include <array>

namespace GenApi {
namespace {

constexpr size_t kMaxVariables = 128;

}  // namespace

bool SwissKnifeNode::Configure(const Property& property) {
    if (property.Is("Formula")) {
        m_text = property.KeptText();
    } else if (property.Is("pVariable")) {
        AddVariable(property);
    } else {
        return IntegerNode::Configure(property);
    }
    return true;
}

void SwissKnifeNode::AddVariable(const Property& property) {
    const std::string_view name = property.KeptAttribute("Name");
    if (std::ranges::find(m_names, name) != m_names.end()) {
        Refuse("its variable '%s' is defined twice", name.data());
    }
    if (m_names.size() == kMaxVariables) {
        Refuse("it has more than %zu variables", kMaxVariables);
    }
    m_names.push_back(name);
    m_variables.push_back(&property.TargetOfKind<Scalar<int64_t>>(Link::Needs));
    AddInput(*m_variables.back());
}

void SwissKnifeNode::Complete() {
    IntegerNode::Complete();
    LimitAccess(RO);
    m_formula = Formula(*this, m_text, m_names);
}

int64_t SwissKnifeNode::Read(bool ignoreCache) {
    // Each variable is read once, so that the formula sees one value of a register that keeps changing.
    std::array<int64_t, kMaxVariables> values;
    std::ranges::transform(m_variables, values.begin(), [&](auto* variable) { return variable->Read(ignoreCache); });
    return m_formula.Evaluate(values.data());
}

}  // namespace GenApi
