#pragma once

#include <optional>
#include <string>

namespace Kovra::Platform {

struct KernelVersion {
    unsigned int major = 0;
    unsigned int minor = 0;
    unsigned int build = 0;
};

std::optional<KernelVersion> ReadKernelVersion();

/// What the distribution calls itself.
std::optional<std::string> ReadSystemName();

/// Of the system, which may differ from that of the process.
bool Is64BitSystem();

}  // namespace Kovra::Platform
