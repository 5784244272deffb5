/*
 * Finds out the kernel's version, the distribution's name and the system's word size. What cannot
 * be read becomes nullopt, or false for the word size.
 */
#include "platform/System.h"

#include <cstdio>
#include <fstream>
#include <iomanip>
#include <sstream>
#include <string_view>
#include <sys/utsname.h>

namespace Kovra::Platform {
namespace {

// The file consists of shell assignments.
std::optional<std::string> ReadAssignment(const char* path, std::string_view prefix) {
    std::ifstream file(path);
    for (std::string line; std::getline(file, line);) {
        if (line.starts_with(prefix)) {
            std::istringstream rest(line.substr(prefix.size()));
            std::string value;
            // The first character chooses the quote to strip. Without a quote only the text up to
            // the first space is read.
            rest >> std::quoted(value, rest.peek() == '\'' ? '\'' : '"');
            return value.empty() ? std::nullopt : std::optional(value);
        }
    }
    return std::nullopt;
}

}  // namespace

std::optional<KernelVersion> ReadKernelVersion() {
    utsname names{};
    KernelVersion version;
    // Two numbers suffice: a release of 6.1 leaves build at 0.
    if (uname(&names) != 0 ||
        std::sscanf(names.release, "%u.%u.%u", &version.major, &version.minor, &version.build) < 2) {
        return std::nullopt;
    }
    return version;
}

std::optional<std::string> ReadSystemName() {
    // The second file is tried also when the first exists but yields no name.
    for (const char* path : {"/etc/os-release", "/usr/lib/os-release"}) {
        if (auto name = ReadAssignment(path, "PRETTY_NAME=")) {
            return name;
        }
    }
    return std::nullopt;
}

bool Is64BitSystem() {
    utsname names{};
    // A process with 8-byte pointers proves the answer; a 32-bit one looks at the machine name,
    // such as x86_64.
    return sizeof(void*) == 8 || (uname(&names) == 0 && std::string_view(names.machine).ends_with("64"));
}

}  // namespace Kovra::Platform
