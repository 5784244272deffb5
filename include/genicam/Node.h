#pragma once

/// \file
/// What all nodes share: access modes, texts and callbacks. A node belongs to its map and lives as long as that.
/// Any thread may use it: each operation takes the map's lock.

#include <cstdint>
#include <functional>
#include <type_traits>
#include <vector>

#include <genicam/Export.h>
#include <genicam/String.h>

namespace GenApi {

/// What may be done with a node at present.
enum EAccessMode {
    NI = 0,  ///< not implemented
    NA = 1,  ///< not available
    WO = 2,  ///< write only
    RO = 3,  ///< read only
    RW = 4,  ///< read and write
};

/// The root of all node interfaces. Go from one interface of a node to another with dynamic_cast or CPointer.
class KOVRA_API IBase {
public:
    virtual EAccessMode GetAccessMode() const = 0;
    virtual ~IBase() = default;
};

/// Tests of an access mode.
constexpr bool IsImplemented(EAccessMode mode) { return mode != NI; }
constexpr bool IsAvailable(EAccessMode mode) { return mode != NI && mode != NA; }
constexpr bool IsReadable(EAccessMode mode) { return mode == RO || mode == RW; }
constexpr bool IsWritable(EAccessMode mode) { return mode == WO || mode == RW; }

/// The same tests of a node; false for null.
inline bool IsImplemented(const IBase* node) { return node != nullptr && IsImplemented(node->GetAccessMode()); }
inline bool IsAvailable(const IBase* node) { return node != nullptr && IsAvailable(node->GetAccessMode()); }
inline bool IsReadable(const IBase* node) { return node != nullptr && IsReadable(node->GetAccessMode()); }
inline bool IsWritable(const IBase* node) { return node != nullptr && IsWritable(node->GetAccessMode()); }

class INode;
class IValue;
class IInteger;
class IFloat;
class IEnumeration;
class IBoolean;
class ICommand;
class IString;
class IRegister;

using node_vector = std::vector<INode*>;

/// When a callback runs. Either way it runs after the change, on the thread that made it.
enum ECallbackType {
    CallbackType_InsideLock = 1,   ///< at once, with the map's lock held
    CallbackType_OutsideLock = 2,  ///< when that thread has fully released the lock
};

/// Identifies a registration with its node. Never 0.
using CallbackHandle = uint64_t;

/// Hears that a node, or anything that the node depends on, has changed: once for each change.
class KOVRA_API CNodeCallback {
public:
    CNodeCallback(INode* node, ECallbackType type) : m_node(node), m_type(type) {}
    virtual ~CNodeCallback() = default;

    /// Called with the object's own type only. It may use any node and deregister any callback, itself included.
    /// If it throws, the change stands, the other callbacks still run, and the first exception reaches the writer.
    virtual void operator()(ECallbackType type) = 0;

    /// The node lets go of the object, which must live until then. Called once per registration, on deregistration
    /// or with the map's destruction; if a call is running at that moment, at the end of that call and on its
    /// thread. The map's lock is held only if that thread is inside a node operation or holds it itself.
    /// Must not throw.
    virtual void Destroy() = 0;

    INode* GetNode() const { return m_node; }
    ECallbackType GetCallbackType() const { return m_type; }

protected:
    INode* m_node;
    ECallbackType m_type;
};

/// One element of a node map.
class KOVRA_API INode : public virtual IBase {
public:
    /// The name by which the map finds the node.
    virtual GenICam::gcstring GetName() const = 0;
    /// The name, where the description gives no display name.
    virtual GenICam::gcstring GetDisplayName() const = 0;
    /// Empty where the description gives none.
    virtual GenICam::gcstring GetToolTip() const = 0;
    virtual GenICam::gcstring GetDescription() const = 0;

    /// The node that shows the same feature in another representation, or null.
    virtual INode* GetAlias() const = 0;

    /// The node keeps \p callback until it calls its Destroy; if this throws, it has not taken it.
    /// \throws InvalidArgumentException for null.
    virtual CallbackHandle RegisterCallback(CNodeCallback* callback) = 0;

    /// No call begins after this. It does not wait for one that another thread has begun; CNodeCallback::Destroy
    /// tells when that is over. False if the node has no such registration.
    virtual bool DeregisterCallback(CallbackHandle handle) = 0;

    /// The node's value interfaces, each null where the node has none: what dynamic_cast answers, without its search
    /// of the class tree. Unless a node says otherwise, they are that cast. InterfaceOf chooses one by type.
    virtual IValue* AsValue();
    virtual IInteger* AsInteger();
    virtual IFloat* AsFloat();
    virtual IEnumeration* AsEnumeration();
    virtual IBoolean* AsBoolean();
    virtual ICommand* AsCommand();
    virtual IString* AsString();
    virtual IRegister* AsRegister();
};

/// How a node answers each of the value interfaces.
template <class Interface>
inline constexpr Interface* (INode::*kAsInterface)() = nullptr;
template <>
inline constexpr IValue* (INode::*kAsInterface<IValue>)() = &INode::AsValue;
template <>
inline constexpr IInteger* (INode::*kAsInterface<IInteger>)() = &INode::AsInteger;
template <>
inline constexpr IFloat* (INode::*kAsInterface<IFloat>)() = &INode::AsFloat;
template <>
inline constexpr IEnumeration* (INode::*kAsInterface<IEnumeration>)() = &INode::AsEnumeration;
template <>
inline constexpr IBoolean* (INode::*kAsInterface<IBoolean>)() = &INode::AsBoolean;
template <>
inline constexpr ICommand* (INode::*kAsInterface<ICommand>)() = &INode::AsCommand;
template <>
inline constexpr IString* (INode::*kAsInterface<IString>)() = &INode::AsString;
template <>
inline constexpr IRegister* (INode::*kAsInterface<IRegister>)() = &INode::AsRegister;

/// \p node seen as \p Interface, one of the value interfaces; null for null and where the node has no such interface.
template <class Interface>
Interface* InterfaceOf(INode* node) {
    static_assert(kAsInterface<Interface> != nullptr, "not a value interface");
    return node != nullptr ? (node->*kAsInterface<Interface>)() : nullptr;
}

/// Registers a callable, of which the node keeps a copy until it lets go of the callback.
/// \throws InvalidArgumentException for an empty one.
KOVRA_API CallbackHandle Register(INode& node, std::function<void(INode*)> function,
                                  ECallbackType type = CallbackType_InsideLock);

/// Registers a member function that takes an INode*. \p client must outlive the registration.
template <class Client, class Member>
CallbackHandle Register(INode& node, Client& client, Member Client::*member,
                        ECallbackType type = CallbackType_InsideLock) {
    return Register(
        node, [&client, member](INode* changed) { (client.*member)(changed); }, type);
}

}  // namespace GenApi
