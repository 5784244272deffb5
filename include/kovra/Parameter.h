#pragma once

/// \file
/// What all parameters share. A parameter is a light wrapper that points to one node of a node map, or to none.
/// It owns nothing and takes no lock: the node map must outlive its use, and no thread may use a parameter while
/// another attaches, releases or assigns it.
///
/// - Attaching never fails: a node that is missing or of another kind leaves the parameter unattached.
/// - A `Try...` operation answers false, and an `...OrDefault` operation the caller's default, if the parameter is
///   unattached or the access mode forbids the operation. What the node itself throws still passes through.
/// - Any other operation that needs the node throws an AccessException on an unattached parameter.

#include <genicam/Export.h>
#include <genicam/Node.h>
#include <genicam/NodeMap.h>
#include <genicam/Values.h>
#include <kovra/Types.h>

namespace Kovra {

/// Selects one of the texts that describe a node.
enum EParameterInfo : int {
    ParameterInfo_Name = 0,  ///< Not fully qualified.
    ParameterInfo_DisplayName = 1,
    ParameterInfo_ToolTip = 2,
    ParameterInfo_Description = 3
};

/// What a parameter of any kind offers beyond its node's interface.
class KOVRA_API IValueEx : public virtual GenApi::IValue {
public:
    /// Assigning one interface reference to another would neither copy the value nor move the attachment. For the same
    /// reason the typed interfaces delete the assignment from their node's interface.
    IValueEx& operator=(const IValueEx&) = delete;

    /// These never throw: they answer false if the access mode cannot be found out.
    virtual bool IsReadable() const = 0;
    virtual bool IsWritable() const = 0;

    /// Whether a node is attached, whatever its access mode.
    virtual bool IsValid() const = 0;

    /// These need an attached node, but no access to its value.
    /// \throws InvalidArgumentException if a node is attached and \p info is none of the enumerators.
    virtual gcstring GetInfo(EParameterInfo info) = 0;
    virtual gcstring GetInfoOrDefault(EParameterInfo info, gcstring defaultInfo) = 0;

    /// The value as text, if it is readable.
    virtual gcstring ToStringOrDefault(const gcstring& defaultValue) = 0;
};

/// A parameter for a node of any value type, and the base of the typed parameters.
class KOVRA_API CParameter : public virtual IValueEx {
public:
    CParameter() = default;

    /// These attach as the matching form of Attach() does.
    explicit CParameter(GenApi::INode* node);
    explicit CParameter(GenApi::IValue* value);
    CParameter(GenApi::INodeMap& map, const char* name);
    CParameter(GenApi::INodeMap* map, const char* name);

    /// A copy is attached to the same node. No value is read or written.
    CParameter(const CParameter& other);
    CParameter& operator=(const CParameter& other);

    /// Replaces the attachment. A null argument, an unknown name or a node of the wrong kind leaves the parameter
    /// unattached; only an exception, from the map or from \p value, leaves it as it was.
    /// \return Whether a node is attached now.
    virtual bool Attach(GenApi::IValue* value);
    virtual bool Attach(GenApi::INode* node);
    virtual bool Attach(GenApi::INodeMap& map, const char* name);
    virtual bool Attach(GenApi::INodeMap* map, const char* name);

    /// Compares nodes, not values. An unattached parameter equals null and every other unattached parameter.
    virtual bool Equals(const GenApi::IValue* value) const;
    virtual bool Equals(const GenApi::INode* node) const;
    virtual bool Equals(const CParameter& other) const;

    /// Leaves the parameter unattached. The node is not touched and may be gone already.
    virtual void Release();

    /// NI if the parameter is unattached.
    GenApi::EAccessMode GetAccessMode() const override;

    GenApi::INode* GetNode() override;
    gcstring ToString(bool verify = false, bool ignoreCache = false) override;
    void FromString(const gcstring& value, bool verify = true) override;
    bool IsValueCacheValid() const override;

    bool IsReadable() const override;
    bool IsWritable() const override;
    bool IsValid() const override;
    gcstring GetInfo(EParameterInfo info) override;
    gcstring GetInfoOrDefault(EParameterInfo info, gcstring defaultInfo) override;
    gcstring ToStringOrDefault(const gcstring& defaultValue) override;

private:
    template <class Wrapper, class Interface>
    friend class TTypedParameter;

    static GenApi::INode* NodeOf(GenApi::IValue* value);
    static GenApi::INode* FindNode(GenApi::INodeMap* map, const char* name);
    [[noreturn]] static void ThrowUnattached(const char* className, const char* operation);

    GenApi::IValue& AttachedValue(const char* operation) const;

    GenApi::IValue* m_value = nullptr;
};

/// Declares the constructors, the destructor and the assignment of the parameter class \p Class for nodes with
/// \p Interface: the forms of CParameter. The library defines them: built inline in a program, which does not see the
/// layout of the class's virtual bases, they would take longer than finding the node.
#define KOVRA_PARAMETER_CONSTRUCTORS(Class, Interface) \
    Class();                                           \
    explicit Class(GenApi::INode* node);               \
    explicit Class(Interface* typed);                  \
    Class(GenApi::INodeMap& map, const char* name);    \
    Class(GenApi::INodeMap* map, const char* name);    \
    Class(const Class& other);                         \
    ~Class() override;                                 \
    Class& operator=(const Class& other) { return Assign(other); }

/// How the parameter class \p Wrapper attaches to, and compares with, nodes that implement \p Interface.
/// The forms are those of CParameter.
///
/// Each parameter class declares these constructors again with KOVRA_PARAMETER_CONSTRUCTORS.
template <class Wrapper, class Interface>
class KOVRA_API TTypedParameter : public CParameter {
public:
    TTypedParameter() = default;
    explicit TTypedParameter(GenApi::INode* node) { TTypedParameter::Attach(node); }
    explicit TTypedParameter(Interface* typed) : TTypedParameter(NodeOf(typed)) {}
    TTypedParameter(GenApi::INodeMap& map, const char* name) : TTypedParameter(FindNode(&map, name)) {}
    TTypedParameter(GenApi::INodeMap* map, const char* name) : TTypedParameter(FindNode(map, name)) {}

    using CParameter::Attach;
    virtual bool Attach(Interface* typed) { return Attach(NodeOf(typed)); }

    bool Attach(GenApi::INode* node) override {
        m_typed = GenApi::InterfaceOf<Interface>(node);
        m_value = m_typed;
        return m_typed != nullptr;
    }

    /// Attaches for the operations of CParameter alone. Unless \p value is the node that was attached already, the
    /// typed operations find the parameter unattached, and IsValid() answers false.
    bool Attach(GenApi::IValue* value) override {
        const bool attached = CParameter::Attach(value);
        // Converting m_typed instead would read the earlier node, which may be gone.
        if (dynamic_cast<Interface*>(m_value) != m_typed) {
            m_typed = nullptr;
        }
        return attached;
    }

    using CParameter::Equals;
    virtual bool Equals(const Interface* typed) const { return m_value == typed; }
    virtual bool Equals(const Wrapper& other) const { return CParameter::Equals(other); }

    void Release() override {
        m_typed = nullptr;
        m_value = nullptr;
    }

    bool IsValid() const override { return m_typed != nullptr; }

protected:
    TTypedParameter(const TTypedParameter& other) : TTypedParameter(NodeOf(other.m_value)) {}

    /// The copy assignment of \p Wrapper.
    Wrapper& Assign(const TTypedParameter& other) {
        if (this != &other) {
            Attach(NodeOf(other.m_value));
        }
        return static_cast<Wrapper&>(*this);
    }

    /// The node.
    /// \throws AccessException, naming \p operation, if there is none.
    Interface& Attached(const char* operation) const {
        if (m_typed == nullptr) {
            ThrowUnattached(Wrapper::kClassName, operation);
        }
        return *m_typed;
    }

    /// The tests of the Try and OrDefault forms. Unlike IsReadable() and IsWritable() they let exceptions pass.
    bool AllowsReading() const { return m_typed != nullptr && GenApi::IsReadable(m_typed->GetAccessMode()); }
    bool AllowsWriting() const { return m_typed != nullptr && GenApi::IsWritable(m_typed->GetAccessMode()); }
    bool AllowsWritingAndReading() const { return AllowsWriting() && AllowsReading(); }

    /// The body of a Try form.
    template <class Operation>
    static bool RunIf(bool allowed, Operation operation) {
        if (allowed) {
            operation();
        }
        return allowed;
    }

private:
    // Null, or the same node as m_value.
    Interface* m_typed = nullptr;
};

}  // namespace Kovra
