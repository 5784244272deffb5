#pragma once

#include <string>

namespace Kovra::Platform {

unsigned int ProcessId();

/// Absolute paths; empty if they cannot be found out.
std::string ExecutablePath();
std::string CurrentFolder();

/// Where the user's programs keep what they can make again. It need not exist. Empty if the environment does not tell.
std::string CacheFolder();

/// For a message to the developer at a time when logging may be gone.
void WriteDebuggerOutput(const char* text);

}  // namespace Kovra::Platform
