#pragma once

#include <map>

#include <genicam/Export.h>
#include <kovra/Properties.h>

namespace Kovra {

/// Holds properties, and remembers whether any were overwritten or added.
class KOVRA_API CPropertyBag : public IProperties {
public:
    CPropertyBag() = default;
    CPropertyBag(const CPropertyBag&) = default;
    CPropertyBag& operator=(const CPropertyBag&) = default;

    int GetPropertyNames(GenICam::gcstring_vector& names) const override;
    bool GetPropertyAvailable(const String_t& name) const override;
    bool GetPropertyValue(const String_t& name, String_t& value) const override;
    CPropertyBag& SetPropertyValue(const String_t& name, const String_t& value) override;
    bool IsSubset(const IProperties& subset) const override;
    virtual ~CPropertyBag();

    /// Lets \p comparer decide whether two values match; when it is null, equal texts do.
    bool IsSubset(const IProperties& subset, const IPropertyValueComparer* comparer) const;

    /// The number of visible properties.
    int GetCount() const;

    /// Whether a property was overwritten (even with the same value), and whether one was added, since construction or
    /// ClearAccessFlags(). A copy takes both answers along.
    bool IsModified() const { return m_modified; }
    bool IsExtended() const { return m_extended; }
    void ClearAccessFlags();

protected:
    bool IsHiddenProperty(const String_t& name) const;

    /// Compares all properties, the hidden ones too.
    bool HasSameProperties(const CPropertyBag& other) const;

private:
    std::map<String_t, String_t> m_properties;
    bool m_modified = false;
    bool m_extended = false;
};

}  // namespace Kovra
