#pragma once

#include "genicam/BaseNode.h"

namespace GenApi {

/// Any node that offers IString. Derived classes say where the text is kept.
class StringNode : public ValueNode, public IString {
public:
    using ValueNode::ValueNode;

    gcstring ToString(bool verify, bool ignoreCache) final { return GetValue(verify, ignoreCache); }
    void FromString(const gcstring& value, bool verify) final { SetValue(value, verify); }
    void SetValue(const gcstring& value, bool verify) final;
    IString& operator=(const gcstring& value) final;
    gcstring GetValue(bool verify, bool ignoreCache) final;
    gcstring operator()() final { return GetValue(false, false); }
    gcstring operator*() final { return GetValue(false, false); }
    int64_t GetMaxLength(bool verify) final;
    IString* AsString() final { return this; }

    virtual gcstring Read(bool ignoreCache) = 0;
    /// Keeps \p value, which fits, and announces the change.
    virtual void Store(const gcstring& value) = 0;
    virtual size_t MaxLength() = 0;
};

/// The kind String: the text is the node's own, or that of another node.
class PlainString final : public StringNode {
public:
    using StringNode::StringNode;

    bool Configure(const Property& property) override;
    gcstring Read(bool ignoreCache) override;
    void Store(const gcstring& value) override;
    size_t MaxLength() override;

private:
    StringNode* m_source = nullptr;
    gcstring m_text;  // guarded by the graph's lock; unchecked (see BaseNode)
};

}  // namespace GenApi
