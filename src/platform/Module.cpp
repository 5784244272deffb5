#include "platform/Module.h"

#include <climits>
#include <dlfcn.h>
#include <filesystem>
#include <link.h>
#include <system_error>

#include "platform/Process.h"

namespace Kovra::Platform {
namespace {

std::string FindThisModulePath() {
    static const char anchor = 0;
    Dl_info info{};
    void* entry = nullptr;
    if (dladdr1(&anchor, &info, &entry, RTLD_DL_LINKMAP) == 0) {
        return {};
    }
    const std::filesystem::path name = static_cast<const link_map*>(entry)->l_name;
    if (name.empty()) {
        // The loader has no name for the program itself.
        return ExecutablePath();
    }
    // The file may be a link, and as with $ORIGIN it is the link's folder that counts.
    std::error_code error;
    const auto folder = std::filesystem::canonical(std::filesystem::absolute(name, error).parent_path(), error);
    return error ? std::string() : (folder / name.filename()).string();
}

// The loader may hold a relative name, which is only good until the program changes its current folder: hence the
// look at load. The text is never destroyed, for the sake of callers in static destructors.
struct ModulePath {
    ModulePath() noexcept {
        try {
            FindThisModulePath().copy(text, sizeof text - 1);
        } catch (const std::bad_alloc&) {
            text[0] = '\0';
        }
    }

    char text[PATH_MAX] = {};
};

const ModulePath g_modulePath;

}  // namespace

std::string ThisModulePath() { return g_modulePath.text[0] != '\0' ? g_modulePath.text : FindThisModulePath(); }

void* LoadModule(const std::string& path) {
    dlerror();
    // To the loader an empty name means the program itself.
    return path.empty() ? nullptr : dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
}

void UnloadModule(void* module) { dlclose(module); }

void* FindModuleSymbol(void* module, const char* name) {
    dlerror();
    return name != nullptr ? dlsym(module, name) : nullptr;
}

std::string LastModuleError() {
    const char* text = dlerror();
    return text != nullptr ? text : "";
}

}  // namespace Kovra::Platform
