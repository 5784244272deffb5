#pragma once

#include <dlfcn.h>
#include <filesystem>

namespace Kovra::Test {

/// Whether the library is in this process at the moment. Asking does not load it.
inline bool IsLoaded(const std::filesystem::path& library) {
    void* module = dlopen(library.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (module != nullptr) {
        dlclose(module);
    }
    return module != nullptr;
}

}  // namespace Kovra::Test
