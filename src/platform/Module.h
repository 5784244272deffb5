#pragma once

#include <string>

namespace Kovra::Platform {

/// The absolute path of the file that holds this code; empty if it cannot be found out.
std::string ThisModulePath();

/// Loads a dynamic library with all that it needs, keeping its symbols to itself. Null on failure.
void* LoadModule(const std::string& path);
void UnloadModule(void* module);

/// The address of what a library exports, or null.
void* FindModuleSymbol(void* module, const char* name);

/// The loader's words for the calling thread's last failure; empty if it has none.
std::string LastModuleError();

}  // namespace Kovra::Platform
