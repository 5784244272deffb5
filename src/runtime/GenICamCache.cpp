#include "runtime/GenICamCache.h"

#include <filesystem>
#include <string>
#include <system_error>

#include "platform/Environment.h"
#include "platform/Process.h"
#include "runtime/Environment.h"
#include "runtime/StartStopLog.h"

namespace Kovra {
namespace {

namespace fs = std::filesystem;

constexpr char kCacheVariable[] = "GENICAM_CACHE_V3_5";
constexpr size_t kMaxFolderLength = 259;

/// Empty when there is none.
std::string DefaultCacheFolder() {
    const std::string base = Platform::CacheFolder();
    const std::string folder = (fs::path(base) / "GenICam" / "xml" / "cache").string();
    return base.empty() || folder.size() > kMaxFolderLength ? std::string() : folder;
}

void InstallDefaultFolder(const std::string& folder) {
    if (!Platform::WriteEnvironmentVariable(kCacheVariable, folder)) {
        StartStopLog().warn("Could not set %s to '%s'", kCacheVariable, folder.c_str());
        return;
    }
    std::error_code error;
    fs::create_directories(folder, error);
    if (error && !fs::exists(folder, error)) {
        StartStopLog().warn("Could not create directory '%s'. GenICam cache won't be used.", folder.c_str());
    }
}

}  // namespace

void SetupGenICamCache() {
    std::string folder;
    if (!QueryEnvironmentVariable(kCacheVariable, folder)) {
        folder = DefaultCacheFolder();
        if (folder.empty()) {
            StartStopLog().warn("Could not build default GenICam cache directory name. GenICam cache won't be used.");
            return;
        }
        InstallDefaultFolder(folder);
    }
    std::error_code error;
    if (!fs::is_directory(folder, error)) {
        StartStopLog().warn("Directory '%s' from %s does not exist. Removing %s from environment.", folder.c_str(),
                            kCacheVariable, kCacheVariable);
        Platform::RemoveEnvironmentVariable(kCacheVariable);
    }
}

}  // namespace Kovra
