#include "runtime/SystemInformation.h"

#include <utility>

#include "platform/System.h"

namespace Kovra {

bool GetKernelVersion(unsigned int* major, unsigned int* minor, unsigned int* build) {
    const auto version = Platform::ReadKernelVersion();
    if (!version) {
        return false;
    }
    for (const auto& [target, value] :
         {std::pair(major, version->major), std::pair(minor, version->minor), std::pair(build, version->build)}) {
        if (target != nullptr) {
            *target = value;
        }
    }
    return true;
}

bool GetOperatingSystemVersionText(std::string& text) {
    unsigned int major = 0;
    unsigned int minor = 0;
    unsigned int build = 0;
    const bool known = GetKernelVersion(&major, &minor, &build);
    text = known ? std::to_string(major) + '.' + std::to_string(minor) + '.' + std::to_string(build) : "N/A";
    return known;
}

bool GetOperatingSystemDescription(std::string& text) {
    const auto name = Platform::ReadSystemName();
    if (!name) {
        GetOperatingSystemVersionText(text);
        return false;
    }
    text = *name + (Platform::Is64BitSystem() ? ", 64-Bit" : ", 32-Bit");
    return true;
}

}  // namespace Kovra
