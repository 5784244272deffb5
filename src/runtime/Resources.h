#pragma once

#include <cstddef>
#include <cstdint>

#include <genicam/NodeMap.h>

namespace Kovra {

/// Answers the content of a named resource, or null. The size, if asked for, counts a zero that follows the content.
using ResourceProvider = const void* (*)(const char* name, size_t* size);

/// Returns the handle for UnregisterResourceProvider, or 0 if the provider is null or registered already.
uint64_t RegisterResourceProvider(ResourceProvider provider);
void UnregisterResourceProvider(uint64_t handle);

/// Keeps a provider registered.
class ResourceProviderRegistration {
public:
    explicit ResourceProviderRegistration(ResourceProvider provider) : m_handle(RegisterResourceProvider(provider)) {}
    ~ResourceProviderRegistration() { UnregisterResourceProvider(m_handle); }
    ResourceProviderRegistration(const ResourceProviderRegistration&) = delete;
    ResourceProviderRegistration& operator=(const ResourceProviderRegistration&) = delete;

private:
    uint64_t m_handle;
};

/// The content of a resource, or null. A zero follows it, which \p size, if given, does not count.
const void* FindEmbeddedResource(const char* name, size_t* size);

/// A new node map from a resource that holds a description, zipped or not; null if there is none, or a faulty one.
/// The caller owns it: see CKovraPowerNodeMapPtr.
GenApi::INodeMap* CreateNodeMapFromResource(const char* name);

/// The provider of the files that the build embeds from resources/.
const void* FindEmbeddedFile(const char* name, size_t* size);

}  // namespace Kovra
