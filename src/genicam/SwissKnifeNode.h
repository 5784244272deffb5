#pragma once

#include <string_view>
#include <vector>

#include "genicam/Formula.h"
#include "genicam/NumberNodes.h"

namespace GenApi {

/// The kind IntSwissKnife: a read-only integer worked out from other nodes.
class SwissKnifeNode final : public IntegerNode {
public:
    using IntegerNode::IntegerNode;

    bool Configure(const Property& property) override;
    void Complete() override;
    int64_t Read(bool ignoreCache) override;

private:
    void Store(int64_t, bool) override { RefuseWrite(); }
    void AddVariable(const Property& property);

    std::string_view m_text;
    std::vector<std::string_view> m_names;
    std::vector<Scalar<int64_t>*> m_variables;
    Formula m_formula;
};

}  // namespace GenApi
