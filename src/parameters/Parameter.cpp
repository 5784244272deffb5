/*
 * Binds a parameter object to a node's value interface and forwards calls to it. Constructors and
 * Attach overloads turn what they are given into an INode and take the IValue from that; m_value
 * is the only state, and null means unattached. Operations that need a node go through
 * AttachedValue or check for themselves, and throw an AccessException without one. Access queries
 * and the OrDefault methods answer without a node instead.
 */
#include <kovra/Parameter.h>

namespace Kovra {
namespace {

gcstring InfoOf(GenApi::INode& node, EParameterInfo info) {
    switch (info) {
        case ParameterInfo_Name: return node.GetName();
        case ParameterInfo_DisplayName: return node.GetDisplayName();
        case ParameterInfo_ToolTip: return node.GetToolTip();
        case ParameterInfo_Description: return node.GetDescription();
    }
    // Reached by a number that is none of the enumerators, since the switch has no default.
    GENICAM_THROW(InvalidArgumentException, "Invalid value %d for EParameterInfo passed.", static_cast<int>(info));
}

// Lets IsReadable and IsWritable answer false when asking for the access mode throws.
// GetAccessMode itself passes such an exception on.
GenApi::EAccessMode AccessModeOrNI(const CParameter& parameter) {
    try {
        return parameter.GetAccessMode();
    } catch (...) {
        return GenApi::NI;
    }
}

}  // namespace

CParameter::CParameter(GenApi::INode* node) : m_value(GenApi::InterfaceOf<GenApi::IValue>(node)) {}
// The pointer passed in is not what is kept: m_value is taken from the node behind it.
CParameter::CParameter(GenApi::IValue* value) : CParameter(NodeOf(value)) {}
CParameter::CParameter(GenApi::INodeMap& map, const char* name) : CParameter(FindNode(&map, name)) {}
CParameter::CParameter(GenApi::INodeMap* map, const char* name) : CParameter(FindNode(map, name)) {}
// The copy refers to the same node; the node itself is not duplicated.
CParameter::CParameter(const CParameter& other) : CParameter(other.m_value) {}

CParameter& CParameter::operator=(const CParameter& other) {
    if (this != &other) {
        Attach(NodeOf(other.m_value));
    }
    return *this;
}

// Not a virtual call: a typed parameter takes any value node through this form.
bool CParameter::Attach(GenApi::IValue* value) { return CParameter::Attach(NodeOf(value)); }

bool CParameter::Attach(GenApi::INode* node) {
    // The earlier attachment is overwritten even if the new node offers no value, so a result of
    // false leaves the parameter unattached.
    m_value = GenApi::InterfaceOf<GenApi::IValue>(node);
    return m_value != nullptr;
}

bool CParameter::Attach(GenApi::INodeMap& map, const char* name) { return Attach(FindNode(&map, name)); }
bool CParameter::Attach(GenApi::INodeMap* map, const char* name) { return Attach(FindNode(map, name)); }

// Compares identity, not content: two nodes that hold equal values are still different.
bool CParameter::Equals(const GenApi::IValue* value) const { return m_value == value; }

bool CParameter::Equals(const GenApi::INode* node) const {
    // A node without a value casts to null, yet does not equal an unattached parameter.
    return m_value == nullptr ? node == nullptr : m_value == dynamic_cast<const GenApi::IValue*>(node);
}

bool CParameter::Equals(const CParameter& other) const { return m_value == other.m_value; }

// Only forgets the node, and does not destroy it.
void CParameter::Release() { m_value = nullptr; }

GenApi::EAccessMode CParameter::GetAccessMode() const {
    return m_value != nullptr ? m_value->GetAccessMode() : GenApi::NI;
}

GenApi::INode* CParameter::GetNode() { return AttachedValue("GetNode").GetNode(); }

gcstring CParameter::ToString(bool verify, bool ignoreCache) {
    return AttachedValue("ToString").ToString(verify, ignoreCache);
}

void CParameter::FromString(const gcstring& value, bool verify) {
    AttachedValue("FromString").FromString(value, verify);
}

bool CParameter::IsValueCacheValid() const { return AttachedValue("IsValueCacheValid").IsValueCacheValid(); }

bool CParameter::IsReadable() const { return GenApi::IsReadable(AccessModeOrNI(*this)); }
bool CParameter::IsWritable() const { return GenApi::IsWritable(AccessModeOrNI(*this)); }
bool CParameter::IsValid() const { return m_value != nullptr; }

gcstring CParameter::GetInfo(EParameterInfo info) {
    GenApi::INode* node = NodeOf(m_value);
    if (node == nullptr) {
        ThrowUnattached("CParameter", "GetInfo");
    }
    return InfoOf(*node, info);
}

// The default stands in for a missing node only; an invalid info still throws from InfoOf.
gcstring CParameter::GetInfoOrDefault(EParameterInfo info, gcstring defaultInfo) {
    if (GenApi::INode* node = NodeOf(m_value)) {
        return InfoOf(*node, info);
    }
    return defaultInfo;
}

gcstring CParameter::ToStringOrDefault(const gcstring& defaultValue) {
    // The default covers an unattached parameter too, as its mode is NI. Exceptions from the mode
    // query or from ToString are not caught.
    return GenApi::IsReadable(GetAccessMode()) ? ToString() : defaultValue;
}

GenApi::INode* CParameter::NodeOf(GenApi::IValue* value) { return value != nullptr ? value->GetNode() : nullptr; }

GenApi::INode* CParameter::FindNode(GenApi::INodeMap* map, const char* name) {
    // A null map or name yields a null node, so the constructors and Attach need no checks of
    // their own.
    return map != nullptr && name != nullptr ? map->GetNode(name) : nullptr;
}

void CParameter::ThrowUnattached(const char* className, const char* operation) {
    GENICAM_THROW(AccessException, "Parameter not found in %s::%s. (No node attached.)", className, operation);
}

// Callers use the reference at once, so ThrowUnattached must not return. For ToString the message
// names CParameter::ToString.
GenApi::IValue& CParameter::AttachedValue(const char* operation) const {
    if (m_value == nullptr) {
        ThrowUnattached("CParameter", operation);
    }
    return *m_value;
}

}  // namespace Kovra
