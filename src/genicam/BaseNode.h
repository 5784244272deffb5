#pragma once

#include <memory>
#include <memory_resource>
#include <optional>
#include <string_view>
#include <vector>

#include <genicam/Exception.h>
#include <genicam/Node.h>
#include <genicam/Values.h>

#include "genicam/NodeGraph.h"

namespace GenApi {

using GenICam::gcstring;

class Property;
template <class T>
class Scalar;

/// What \p first and \p second both allow.
constexpr EAccessMode Combine(EAccessMode first, EAccessMode second) {
    if (first == second || second == RW) {
        return first;
    }
    if (first == RW) {
        return second;
    }
    return first == NI || second == NI ? NI : NA;
}

/// What every kind of node has: texts, an access mode, dependants and callbacks.
///
/// The operations of the public interfaces open an Operation. All others are for the loader, or are what nodes call
/// on each other within an Operation.
class BaseNode : public INode {
public:
    /// \p name must come from NodeGraph::Keep.
    BaseNode(NodeGraph& graph, std::string_view name)
        : m_graph(graph),
          m_name(name),
          m_inputs(&graph.Arena()),
          m_invalidators(&graph.Arena()),
          m_dependants(&graph.Arena()) {}

    EAccessMode GetAccessMode() const final;
    gcstring GetName() const final { return gcstring(m_name); }
    gcstring GetDisplayName() const final { return gcstring(m_displayName.empty() ? m_name : m_displayName); }
    gcstring GetToolTip() const final { return gcstring(m_toolTip); }
    gcstring GetDescription() const final { return gcstring(m_description); }
    INode* GetAlias() const final { return m_alias; }
    CallbackHandle RegisterCallback(CNodeCallback* callback) final;
    bool DeregisterCallback(CallbackHandle handle) final;
    // Each kind that has one of these interfaces answers it.
    IValue* AsValue() override { return nullptr; }
    IInteger* AsInteger() override { return nullptr; }
    IFloat* AsFloat() override { return nullptr; }
    IEnumeration* AsEnumeration() override { return nullptr; }
    IBoolean* AsBoolean() override { return nullptr; }
    ICommand* AsCommand() override { return nullptr; }
    IString* AsString() override { return nullptr; }
    IRegister* AsRegister() override { return nullptr; }

    /// Takes one property of the description; false if this kind of node has no such property.
    virtual bool Configure(const Property& property);
    /// Called when all nodes are configured, to refuse an incomplete node and to build its tables.
    virtual void Complete() {}
    /// Called once the node is known to lie on no cycle: makes it depend on its invalidators and selectors.
    void LinkInvalidators();
    void AddDependant(BaseNode& dependant) { m_dependants.push_back(&dependant); }
    /// The node is not available unless \p input is readable.
    void AddInput(BaseNode& input);
    /// Makes the node not available for good, for \p reason, which access errors then give.
    void Disable(std::string_view reason);
    /// Refuses the description, for a reason that lies in this node.
    [[noreturn]] void Refuse(const char* format, ...) const KOVRA_PRINTF(2, 3);

    NodeGraph& Graph() const { return m_graph; }
    const char* Name() const { return m_name.data(); }
    size_t Index() const { return m_index; }

    EAccessMode Access() const { return m_accessVaries ? WorkOutAccess() : m_accessLimit; }
    /// Whether the value can be told without going to a port.
    virtual bool IsCached() const;
    /// Tells the dependants and the callbacks.
    void Changed();
    void ReleaseCallbacks();

protected:
    void RequireReadable() const { Require(IsReadable, "readable"); }
    void RequireWritable() const { Require(IsWritable, "writable"); }

    void LimitAccess(EAccessMode limit) { m_accessLimit = Combine(m_accessLimit, limit); }
    /// Makes the access mode follow OutsideAccess too.
    void FollowOutsideAccess() { m_accessVaries = true; }
    /// The value lives in \p source, whose access mode therefore limits this node's.
    void SetValueSource(BaseNode& source);
    BaseNode* ValueSource() const { return m_valueSource; }
    /// The end of the chain of value sources.
    BaseNode& Storage();
    /// After a write: a value that clears itself in the device must not be kept.
    void AfterWrite() {
        if (m_selfClearing) {
            Storage().DropCache();
        }
    }

private:
    friend class NodeGraph;

    /// What a port allows.
    virtual EAccessMode OutsideAccess() const { return RW; }
    virtual void DropCache() {}

    bool ConfigureTexts(const Property& property);
    bool ConfigureAccess(const Property& property);
    EAccessMode WorkOutAccess() const;
    void Require(bool (*allows)(EAccessMode), const char* what) const {
        if (const EAccessMode mode = Access(); !allows(mode)) {
            RefuseAccess(mode, what);
        }
    }
    [[noreturn]] void RefuseAccess(EAccessMode mode, const char* what) const;

    NodeGraph& m_graph;
    std::string_view m_name;
    std::string_view m_displayName;
    std::string_view m_toolTip;
    std::string_view m_description;
    size_t m_index = 0;
    INode* m_alias = nullptr;
    std::string_view m_disabledFor;

    bool m_accessVaries = false;
    bool m_selfClearing = false;
    EAccessMode m_accessLimit = RW;
    /// A node whose value, where it is readable and not 0, makes a condition on the access mode hold.
    struct Condition {
        Scalar<int64_t>* integer = nullptr;
        Scalar<double>* real = nullptr;  // only where a description gives a float
    };

    Condition m_isImplemented;
    Condition m_isAvailable;
    Condition m_isLocked;
    BaseNode* m_valueSource = nullptr;
    // Only loading adds to these three.
    std::pmr::vector<BaseNode*> m_inputs;
    std::pmr::vector<BaseNode*> m_invalidators;  // until LinkInvalidators
    std::pmr::vector<BaseNode*> m_dependants;

    // Guarded by the graph's lock. Not KOVRA_GUARDED_BY: a node reaches others through links, which the rules cannot
    // tell lead into the same graph.
    uint64_t m_lastChange = 0;
    std::vector<std::shared_ptr<Registration>> m_callbacks;
};

/// A node with a value. Its kinds need only convert that to and from text.
class ValueNode : public BaseNode, public virtual IValue {
public:
    using BaseNode::BaseNode;

    INode* GetNode() final { return this; }
    bool IsValueCacheValid() const final;
    IValue* AsValue() final { return this; }

protected:
    /// The scope of a public read, which needs a readable node.
    class Reading : Operation {
    public:
        explicit Reading(const ValueNode& node) : Operation(node.Graph()) { node.RequireReadable(); }
    };

    /// The scope of a public write, which if verified needs a writable node.
    class Writing : Operation {
    public:
        Writing(const ValueNode& node, bool verify) : Operation(node.Graph()) {
            if (verify) {
                node.RequireWritable();
            }
        }
    };

    /// The value in \p parsed, which came from \p text. \throws InvalidArgumentException if there is none.
    template <class Value>
    Value Understood(const std::optional<Value>& parsed, const gcstring& text) const {
        if (!parsed) {
            RefuseValueText(text);
        }
        return *parsed;
    }
    [[noreturn]] void RefuseValueText(const gcstring& text) const;
    /// For the kinds that not even an unverified write can change.
    [[noreturn]] void RefuseWrite() const;
};

}  // namespace GenApi
