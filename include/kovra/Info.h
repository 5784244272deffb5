#pragma once

#include <memory>

#include <genicam/Export.h>
#include <kovra/Properties.h>

// clang-format off
/// One row of a description's table of keys. For the stem `Name` it declares
/// - `GetName()`: the value of the property \p key, or "N/A" when it is absent;
/// - `IsNameAvailable()`: whether it is present;
/// - `SetName(value)`, with the given access: stores the value and returns the description.
#define KOVRA_INFO_PROPERTY(Class, key, Stem, setterAccess)                     \
    setterAccess:                                                               \
    Class& Set##Stem(const String_t& value) {                                   \
        SetPropertyValue(key, value);                                           \
        return *this;                                                           \
    }                                                                           \
    public:                                                                     \
    String_t Get##Stem() const { return GetValueOrNotAvailable(key); }          \
    bool Is##Stem##Available() const { return GetPropertyAvailable(key); }
// clang-format on

namespace Kovra {

class CInfoImpl;

/// What the descriptions of transport layers, interfaces and devices have in common. Copies are deep.
class KOVRA_API CInfoBase : public IProperties {
public:
    /// What a named getter answers for an absent property.
    static constexpr const char* PropertyNotAvailable = "N/A";
    static const char* GetPropertyNotAvailable() { return PropertyNotAvailable; }

    int GetPropertyNames(GenICam::gcstring_vector& names) const override;
    bool GetPropertyAvailable(const String_t& name) const override;
    bool GetPropertyValue(const String_t& name, String_t& value) const override;
    CInfoBase& SetPropertyValue(const String_t& name, const String_t& value) override;
    bool IsSubset(const IProperties& subset) const override;

    /// True for every description that a program has built itself.
    virtual bool IsUserProvided() const;

    /// Compares all properties, the hidden ones too.
    bool operator==(const CInfoBase& other) const;

    /// Orders by device class: the suite's classes for real cameras in a fixed order, then all others by their text,
    /// and the emulator last.
    bool operator<(const CInfoBase& other) const;

    KOVRA_INFO_PROPERTY(CInfoBase, "DeviceClass", DeviceClass, public)
    KOVRA_INFO_PROPERTY(CInfoBase, "FriendlyName", FriendlyName, public)
    KOVRA_INFO_PROPERTY(CInfoBase, "FullName", FullName, public)
    KOVRA_INFO_PROPERTY(CInfoBase, "TLType", TLType, public)
    KOVRA_INFO_PROPERTY(CInfoBase, "VendorName", VendorName, public)

protected:
    CInfoBase();
    CInfoBase(const CInfoBase& other);
    CInfoBase& operator=(const CInfoBase& other);
    virtual ~CInfoBase();

    /// Reads through GetPropertyValue(), so that an override applies to the named getters as well.
    String_t GetValueOrNotAvailable(const char* key) const;

    const CInfoImpl& GetImpl() const { return *m_impl; }

private:
    std::unique_ptr<CInfoImpl> m_impl;
};

}  // namespace Kovra
