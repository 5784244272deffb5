#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string_view>

#include <genicam/Exception.h>
#include <kovra/DeviceInfo.h>

#include "transport/GigEPropertyValueComparer.h"
#include "transport/InfoImpl.h"

namespace Kovra {
namespace {

constexpr char kSupportedIpMethods[] = "_PortableIpConfigOptions";
constexpr char kActiveIpMethods[] = "_PortableIpConfigCurrent";

enum IpMethod { kPersistentIp = 1 << 8, kDhcp = 1 << 9, kAutoIp = 1 << 10 };

bool HasIpMethod(const CDeviceInfo& info, const char* key, IpMethod method) {
    String_t methods;
    if (!info.GetPropertyValue(key, methods)) {
        GENICAM_THROW(InvalidArgumentException,
                      "Device info object doesn't contain information about the IP configuration");
    }
    return (std::strtol(methods.c_str(), nullptr, 10) & method) != 0;
}

std::optional<int64_t> AsNumber(std::string_view serialNumber) {
    int64_t number = 0;
    if (serialNumber.find_first_not_of("0123456789") != std::string_view::npos ||
        std::from_chars(serialNumber.data(), serialNumber.data() + serialNumber.size(), number).ec != std::errc()) {
        return std::nullopt;
    }
    return number;
}

bool SerialNumberPrecedes(const String_t& a, const String_t& b) {
    const std::optional<int64_t> numberA = AsNumber(a.c_str());
    const std::optional<int64_t> numberB = AsNumber(b.c_str());
    if (numberA && numberB) {
        return *numberA < *numberB;
    }
    return numberA || numberB ? numberA.has_value() : a < b;
}

}  // namespace

CDeviceInfo& CDeviceInfo::SetPropertyValue(const String_t& name, const String_t& value) {
    CInfoBase::SetPropertyValue(name, value);
    return *this;
}

bool CDeviceInfo::IsSubset(const IProperties& subset) const {
    const GigEPropertyValueComparer comparer;
    return GetImpl().IsSubset(subset, &comparer);
}

bool CDeviceInfo::operator<(const CDeviceInfo& other) const {
    if (GetDeviceClass() != other.GetDeviceClass()) {
        return CInfoBase::operator<(other);
    }
    return SerialNumberPrecedes(GetSerialNumber(), other.GetSerialNumber());
}

bool CDeviceInfo::IsPersistentIpSupported() const { return HasIpMethod(*this, kSupportedIpMethods, kPersistentIp); }
bool CDeviceInfo::IsDhcpSupported() const { return HasIpMethod(*this, kSupportedIpMethods, kDhcp); }
bool CDeviceInfo::IsAutoIpSupported() const { return HasIpMethod(*this, kSupportedIpMethods, kAutoIp); }
bool CDeviceInfo::IsPersistentIpActive() const { return HasIpMethod(*this, kActiveIpMethods, kPersistentIp); }
bool CDeviceInfo::IsDhcpActive() const { return HasIpMethod(*this, kActiveIpMethods, kDhcp); }
bool CDeviceInfo::IsAutoIpActive() const { return HasIpMethod(*this, kActiveIpMethods, kAutoIp); }

}  // namespace Kovra
