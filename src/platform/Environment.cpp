#include "platform/Environment.h"

#include <cstdlib>

namespace Kovra::Platform {

std::optional<std::string> ReadEnvironmentVariable(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? std::optional<std::string>(value) : std::nullopt;
}

}  // namespace Kovra::Platform
