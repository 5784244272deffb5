/*
 * Looks up the attributes of one element and turns the names it holds into nodes, recording what
 * each reference means for its owner. Whatever does not fit is refused in the owner's name, with
 * the line of the element.
 */
#include "genicam/Property.h"

#include <algorithm>

#include "genicam/ReferenceCheck.h"

namespace GenApi {

const std::string_view* Property::Attribute(std::string_view name) const {
    const auto found = std::ranges::find(m_element.attributes, name, &XmlAttribute::name);
    return found != m_element.attributes.end() ? &found->value : nullptr;
}

std::string_view Property::RequiredAttribute(const char* name) const {
    const std::string_view* const value = Attribute(name);
    if (value == nullptr) {
        m_owner.Refuse("its %s has no %s (in line %d)", Name(), name, Line());
    }
    return *value;
}

std::string_view Property::KeptAttribute(const char* name) const {
    return m_owner.Graph().Keep(RequiredAttribute(name));
}

BaseNode& Property::TargetNamed(std::string_view name, Link link) const {
    BaseNode* const target = m_owner.Graph().Find(GenICam::Trim(name));
    if (target == nullptr) {
        m_owner.Refuse("its %s '%.200s' names no node (in line %d)", Name(), GenICam::gcstring(name).c_str(), Line());
    }
    // Needs both enters the check and passes changes on. Watches stays out of the check, which
    // would refuse a circle. Contains and Writes are checked for cycles and length, but add
    // nothing to the evaluations.
    switch (link) {
        case Link::Needs:
            m_check.Note(m_owner, *target, true);
            target->AddDependant(m_owner);
            break;
        case Link::Watches: target->AddDependant(m_owner); break;
        case Link::Contains:
        case Link::Writes: m_check.Note(m_owner, *target, false); break;
        case Link::Mentions: break;
    }
    return *target;
}

void Property::RefuseText(const char* reason) const {
    // The copy supplies the closing zero that %s needs and a view does not promise.
    m_owner.Refuse("its %s '%.200s' %s (in line %d)", Name(), GenICam::gcstring(Text()).c_str(), reason, Line());
}

}  // namespace GenApi
