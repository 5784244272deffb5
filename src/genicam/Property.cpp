#include "genicam/Property.h"

#include <tinyxml2.h>

#include "genicam/ReferenceCheck.h"

namespace GenApi {

Property::Property(const tinyxml2::XMLElement& element, BaseNode& owner, ReferenceCheck& check)
    : m_element(element), m_name(element.Name()), m_owner(owner), m_check(check) {}

std::string_view Property::RawText() const {
    const char* const text = m_element.GetText();
    return text != nullptr ? text : "";
}

std::string_view Property::KeptAttribute(const char* name) const {
    const char* const value = m_element.Attribute(name);
    if (value == nullptr) {
        m_owner.Refuse("its %s has no %s", Name(), name);
    }
    return m_owner.Graph().Keep(value);
}

BaseNode& Property::Target(Link link) const {
    BaseNode* const target = m_owner.Graph().Find(Text());
    if (target == nullptr) {
        RefuseText("names no node");
    }
    switch (link) {
        case Link::Needs:
            m_check.Note(m_owner, *target, true);
            target->AddDependant(m_owner);
            break;
        case Link::Watches: target->AddDependant(m_owner); break;
        case Link::Contains: m_check.Note(m_owner, *target, false); break;
        case Link::Mentions: break;
    }
    return *target;
}

void Property::RefuseText(const char* reason) const {
    m_owner.Refuse("its %s '%.200s' %s", Name(), GenICam::gcstring(Text()).c_str(), reason);
}

}  // namespace GenApi
