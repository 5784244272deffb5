/*
 * Gives descriptions value semantics over a CInfoImpl and defines their order. Property calls are
 * forwarded to the implementation object, which a copy duplicates instead of sharing, so changing
 * one description leaves its copies alone. The order looks at the device class and nothing else,
 * so two different devices of one class are neither less nor greater than each other.
 */
#include <algorithm>
#include <iterator>
#include <string_view>

#include <kovra/DeviceClass.h>
#include <kovra/Info.h>

#include "transport/InfoImpl.h"

namespace Kovra {
namespace {

constexpr std::string_view kPreferredClasses[] = {
    kDeviceClassUsb,      kDeviceClassGigE,     kDeviceClassCameraLink, kDeviceClassGenTlU3v,
    kDeviceClassGenTlGev, kDeviceClassGenTlCxp, kDeviceClassIpCam,
};

// All unknown classes share one position. The emulator comes after them, so that "the first device" is a real camera
// whenever there is one.
std::ptrdiff_t SortPosition(std::string_view deviceClass) {
    if (deviceClass == kDeviceClassCamEmu) {
        return std::ssize(kPreferredClasses) + 1;
    }
    // For a class that is not in the table, find() returns the end, which gives 7. The listed
    // classes have 0 to 6 and the emulator has 8.
    return std::find(std::begin(kPreferredClasses), std::end(kPreferredClasses), deviceClass) - kPreferredClasses;
}

}  // namespace

CInfoBase::CInfoBase() : m_impl(std::make_unique<CInfoImpl>()) {}
CInfoBase::CInfoBase(const CInfoBase& other) : IProperties(other), m_impl(std::make_unique<CInfoImpl>(*other.m_impl)) {}
CInfoBase::~CInfoBase() = default;

CInfoBase& CInfoBase::operator=(const CInfoBase& other) {
    if (this != &other) {
        *m_impl = *other.m_impl;
    }
    return *this;
}

int CInfoBase::GetPropertyNames(GenICam::gcstring_vector& names) const { return m_impl->GetPropertyNames(names); }
bool CInfoBase::GetPropertyAvailable(const String_t& name) const { return m_impl->GetPropertyAvailable(name); }
bool CInfoBase::IsSubset(const IProperties& subset) const { return m_impl->IsSubset(subset); }
bool CInfoBase::IsUserProvided() const { return m_impl->IsUserProvided(); }

bool CInfoBase::GetPropertyValue(const String_t& name, String_t& value) const {
    return m_impl->GetPropertyValue(name, value);
}

CInfoBase& CInfoBase::SetPropertyValue(const String_t& name, const String_t& value) {
    m_impl->SetPropertyValue(name, value);
    return *this;
}

// A missing property yields the PropertyNotAvailable text, so a caller that must tell the two
// apart uses GetPropertyValue().
String_t CInfoBase::GetValueOrNotAvailable(const char* key) const {
    String_t value;
    if (!GetPropertyValue(key, value)) {
        value = PropertyNotAvailable;
    }
    return value;
}

bool CInfoBase::operator==(const CInfoBase& other) const { return *m_impl == *other.m_impl; }

bool CInfoBase::operator<(const CInfoBase& other) const {
    const String_t ownClass = GetDeviceClass();
    const String_t otherClass = other.GetDeviceClass();
    const std::ptrdiff_t ownPosition = SortPosition(ownClass.c_str());
    const std::ptrdiff_t otherPosition = SortPosition(otherClass.c_str());
    // Unknown classes tie at one position, so the name decides and devices of the same class stay
    // together.
    return ownPosition != otherPosition ? ownPosition < otherPosition : ownClass < otherClass;
}

}  // namespace Kovra
