#include "runtime/Resources.h"

#include <map>
#include <string_view>

#include <genicam/Mutex.h>

#include "runtime/EmbeddedFiles.h"

namespace Kovra {
namespace {

// Keeps a handle from being mistaken for an address. Its upper bits are in no address, so no handle is 0.
constexpr uint64_t kHandleMask = 0x4B6F'7672'0000'0000;

struct ProviderRegistry {
    GenApi::RecursiveMutex mutex;  // a provider is called with it held, and may use the registry
    std::map<uint64_t, ResourceProvider> providers KOVRA_GUARDED_BY(mutex);
};

// The library's own registration at load is the first use, so the registry is destroyed after that is withdrawn.
ProviderRegistry& Registry() {
    static ProviderRegistry registry;
    return registry;
}

}  // namespace

uint64_t RegisterResourceProvider(ResourceProvider provider) {
    if (provider == nullptr) {
        return 0;
    }
    const uint64_t handle = reinterpret_cast<uintptr_t>(provider) ^ kHandleMask;
    const GenApi::MutexLock lock(Registry().mutex);
    return Registry().providers.emplace(handle, provider).second ? handle : 0;
}

void UnregisterResourceProvider(uint64_t handle) {
    const GenApi::MutexLock lock(Registry().mutex);
    Registry().providers.erase(handle);
}

const void* FindEmbeddedResource(const char* name, size_t* size) {
    if (name == nullptr) {
        return nullptr;
    }
    ProviderRegistry& registry = Registry();
    const GenApi::MutexLock lock(registry.mutex);
    // By handle, as a provider may unregister itself and take an iterator with it.
    uint64_t handle = 0;
    for (auto next = registry.providers.begin(); next != registry.providers.end();
         next = registry.providers.upper_bound(handle)) {
        handle = next->first;
        size_t sizeWithZero = 1;
        if (const void* content = next->second(name, &sizeWithZero)) {
            if (size != nullptr) {
                *size = sizeWithZero - 1;
            }
            return content;
        }
    }
    return nullptr;
}

const void* FindEmbeddedFile(const char* name, size_t* size) {
    for (const EmbeddedFile& file : kEmbeddedFiles) {
        if (name != nullptr && std::string_view(name) == file.name) {
            if (size != nullptr) {
                *size = file.size;
            }
            return kEmbeddedData + file.offset;
        }
    }
    return nullptr;
}

}  // namespace Kovra
