#include "transport/GigEPropertyValueComparer.h"

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include <genicam/Exception.h>

namespace Kovra {
namespace {

// strtoll stops where a part's text stops being a number: at the "x" of a bare "0x", the 8 of "08", the "e" of "1e2".
// A part that runs on into a letter or a digit is no number, in the last place as in the others.
bool RunsOn(const char* end) { return std::isalnum(static_cast<unsigned char>(*end)) != 0; }

// Reads as scanf(" %i . %i . %i . %i") would, except that a part too large for an int does not wrap round, and that a
// part which runs on into letters or digits is refused.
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
        if (end == next || RunsOn(end) || part < 0 || part > UINT8_MAX || (partsLeft > 0 && *dot != '.')) {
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
