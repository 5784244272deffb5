#include "transport/GigEPropertyValueComparer.h"

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include <genicam/Exception.h>

namespace Kovra {
namespace {

// strtoll takes "0x" without a hexadecimal digit for 0 followed by an "x", where scanf's %i finds no number at all.
bool EndsInBareHexPrefix(const char* start, const char* end) {
    const bool digitsAreOneZero =
        end[-1] == '0' && (end - 1 == start || std::isdigit(static_cast<unsigned char>(end[-2])) == 0);
    return digitsAreOneZero && (*end == 'x' || *end == 'X');
}

// Reads as scanf(" %i . %i . %i . %i") would, except that a part too large for an int does not wrap round.
uint32_t ParseIpv4(const String_t& text) {
    if (text.empty()) {
        return 0;
    }
    uint32_t address = 0;
    const char* next = text.c_str();
    for (int partsLeft = 3; partsLeft >= 0; --partsLeft) {
        char* end = nullptr;
        const long long part = std::strtoll(next, &end, 0);
        const char* dot = end + std::strspn(end, " \t\n\v\f\r");
        if (end == next || EndsInBareHexPrefix(next, end) || part < 0 || part > UINT8_MAX ||
            (partsLeft > 0 && *dot != '.')) {
            GENICAM_THROW(RuntimeException, "Invalid address: %s", text.c_str());
        }
        address = address << 8 | static_cast<uint32_t>(part);
        next = dot + 1;
    }
    return address;
}

long long PortOrZero(const String_t& address) {
    const char* colon = std::strchr(address.c_str(), ':');
    return colon != nullptr ? std::strtoll(colon + 1, nullptr, 10) : 0;
}

}  // namespace

bool GigEPropertyValueComparer::IsEqual(const String_t& name, const String_t& ownValue,
                                        const String_t& otherValue) const {
    if (name == "Address") {
        return ParseIpv4(ownValue) == ParseIpv4(otherValue) && PortOrZero(ownValue) == PortOrZero(otherValue);
    }
    if (name == "IpAddress" || name == "DefaultGateway" || name == "SubnetMask") {
        return ParseIpv4(ownValue) == ParseIpv4(otherValue);
    }
    return ownValue == otherValue;
}

}  // namespace Kovra
