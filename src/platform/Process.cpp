/*
 * Tells the process's number and the folders that matter to it, and writes messages to stderr.
 * File system errors go into an error_code, and the path then comes back empty.
 */
#include "platform/Process.h"

#include <cstdio>
#include <filesystem>
#include <system_error>
#include <unistd.h>

#include "platform/Environment.h"

namespace Kovra::Platform {

unsigned int ProcessId() { return static_cast<unsigned int>(getpid()); }

std::string ExecutablePath() {
    std::error_code error;
    return std::filesystem::read_symlink("/proc/self/exe", error).string();
}

std::string CurrentFolder() {
    std::error_code error;
    return std::filesystem::current_path(error).string();
}

std::string CacheFolder() {
    // By the XDG rules a relative value counts as none.
    std::string folder = ReadEnvironmentVariable("XDG_CACHE_HOME").value_or("");
    if (folder.starts_with('/')) {
        return folder;
    }
    const std::string home = ReadEnvironmentVariable("HOME").value_or("");
    // A home of /home/user gives /home/user/.cache; a relative or missing HOME gives an empty
    // string.
    return home.starts_with('/') ? (std::filesystem::path(home) / ".cache").string() : std::string();
}

void WriteDebuggerOutput(const char* text) { std::fputs(text, stderr); }

}  // namespace Kovra::Platform
