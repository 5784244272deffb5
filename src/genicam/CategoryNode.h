/*
 * Collects the features of a category in the order in which their properties arrive, and limits
 * the node's access to read-only.
 */
#pragma once

#include "genicam/BaseNode.h"
#include "genicam/Property.h"

namespace GenApi {

/// The kind Category.
class CategoryNode final : public BaseNode, public ICategory {
public:
    using BaseNode::BaseNode;

    // Assigns rather than appends, so earlier contents of the caller's vector are lost.
    void GetFeatures(node_vector& features) const override { features = m_features; }

    bool Configure(const Property& property) override {
        if (!property.Is("pFeature")) {
            return BaseNode::Configure(property);
        }
        m_features.push_back(&property.Target(Link::Contains));
        return true;
    }

    void Complete() override { LimitAccess(RO); }

private:
    node_vector m_features;
};

}  // namespace GenApi
