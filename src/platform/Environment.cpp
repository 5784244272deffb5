/*
 * Wraps the C environment functions and copies what they return into strings, so that results
 * outlive later changes.
 */
#include "platform/Environment.h"

#include <cstdlib>
#include <unistd.h>

namespace Kovra::Platform {

std::optional<std::string> ReadEnvironmentVariable(const char* name) {
    const char* value = std::getenv(name);
    // A variable set to nothing gives an empty string, not nullopt.
    return value != nullptr ? std::optional<std::string>(value) : std::nullopt;
}

bool WriteEnvironmentVariable(const char* name, const std::string& value) {
    return setenv(name, value.c_str(), 1) == 0;
}

void RemoveEnvironmentVariable(const char* name) { unsetenv(name); }

std::vector<std::string> ListEnvironment() {
    std::vector<std::string> entries;
    // The array ends with a null pointer, and environ itself is null after clearenv.
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
        entries.emplace_back(*entry);
    }
    return entries;
}

}  // namespace Kovra::Platform
