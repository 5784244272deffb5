#pragma once

#include <optional>
#include <string>
#include <vector>

namespace Kovra::Platform {

/// The value of an environment variable, if it is set.
std::optional<std::string> ReadEnvironmentVariable(const char* name);

/// Change this process's environment, which no other thread may be reading meanwhile. Setting returns false on failure.
bool WriteEnvironmentVariable(const char* name, const std::string& value);
void RemoveEnvironmentVariable(const char* name);

/// All entries, each as "NAME=value".
std::vector<std::string> ListEnvironment();

}  // namespace Kovra::Platform
