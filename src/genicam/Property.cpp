#include "genicam/Property.h"

#include <algorithm>

#include "genicam/ReferenceCheck.h"

namespace GenApi {

std::string_view Property::KeptAttribute(const char* name) const {
    const auto found = std::ranges::find(m_element.attributes, std::string_view(name), &XmlAttribute::name);
    if (found == m_element.attributes.end()) {
        m_owner.Refuse("its %s has no %s", Name(), name);
    }
    return m_owner.Graph().Keep(found->value);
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
