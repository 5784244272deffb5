/*
 * Stores properties as name and value texts and matches one set against another. Names that start
 * with an underscore are hidden: they are left out of listings and counts, but can be read, set
 * and compared by HasSameProperties(). Changes are recorded in two flags, one for new names and
 * one for overwritten values.
 */
#include <algorithm>
#include <climits>

#include <boost/numeric/conversion/cast.hpp>

#include <genicam/Exception.h>
#include <kovra/PropertyBag.h>

namespace Kovra {

CPropertyBag::~CPropertyBag() = default;

// Appends to the vector, and the result counts what it held before as well.
int CPropertyBag::GetPropertyNames(GenICam::gcstring_vector& names) const {
    for (const auto& [name, value] : m_properties) {
        if (!IsHiddenProperty(name)) {
            names.push_back(name);
        }
    }
    if (names.size() > INT_MAX) {
        GENICAM_THROW(OutOfRangeException, "Property Name list too long");
    }
    return static_cast<int>(names.size());
}

bool CPropertyBag::GetPropertyAvailable(const String_t& name) const { return m_properties.contains(name); }

bool CPropertyBag::GetPropertyValue(const String_t& name, String_t& value) const {
    const auto property = m_properties.find(name);
    if (property == m_properties.end()) {
        return false;
    }
    value = property->second;
    return true;
}

CPropertyBag& CPropertyBag::SetPropertyValue(const String_t& name, const String_t& value) {
    // True for a new name. Assigning the value that a property already has still sets m_modified.
    const bool added = m_properties.insert_or_assign(name, value).second;
    (added ? m_extended : m_modified) = true;
    return *this;
}

bool CPropertyBag::IsSubset(const IProperties& subset) const { return IsSubset(subset, nullptr); }

bool CPropertyBag::IsSubset(const IProperties& subset, const IPropertyValueComparer* comparer) const {
    GenICam::gcstring_vector names;
    subset.GetPropertyNames(names);
    // A subset without visible names matches every bag. A hidden name in a CPropertyBag takes no
    // part, because GetPropertyNames() does not list it.
    return std::all_of(names.begin(), names.end(), [&](const String_t& name) {
        const auto own = m_properties.find(name);
        if (own == m_properties.end()) {
            return false;
        }
        String_t other;
        subset.GetPropertyValue(name, other);
        return comparer != nullptr ? comparer->IsEqual(name, own->second, other) : own->second == other;
    });
}

int CPropertyBag::GetCount() const {
    const auto isVisible = [this](const auto& property) { return !IsHiddenProperty(property.first); };
    return boost::numeric_cast<int>(std::count_if(m_properties.begin(), m_properties.end(), isVisible));
}

void CPropertyBag::ClearAccessFlags() {
    m_modified = false;
    m_extended = false;
}

// An empty name starts with the terminating zero and so counts as visible.
bool CPropertyBag::IsHiddenProperty(const String_t& name) const { return *name.c_str() == '_'; }

bool CPropertyBag::HasSameProperties(const CPropertyBag& other) const { return m_properties == other.m_properties; }

}  // namespace Kovra
