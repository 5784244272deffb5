#pragma once

#include <optional>
#include <string>

namespace Kovra::Platform {

/// The value of an environment variable, if it is set.
std::optional<std::string> ReadEnvironmentVariable(const char* name);

}  // namespace Kovra::Platform
