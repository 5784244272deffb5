/*
 * Keeps the process-wide registry of binding rules and the value type that its lookups return. The
 * first GetInstance call builds the registry from embedded rules and then from rules files.
 * ReleaseInstance destroys it, and the next GetInstance loads everything afresh. Both work under
 * the same mutex.
 */
#include <exception>
#include <memory>

#include <genicam/Exception.h>
#include <kovra/ConfigFileRegistry.h>

#include "binding/ConfigFileRegistryImpl.h"
#include "binding/RegistryMutex.h"

namespace Kovra {
namespace {

constinit std::unique_ptr<CConfigFileRegistry> g_instance KOVRA_GUARDED_BY(g_configFileRegistryMutex);

}  // namespace

CConfigFileRegistry::CBinding::CBinding(bool downloadFromDevice, bool hasFile, const char* fileName, bool isDefault)
    : IsDefault(isDefault),
      DownloadFromDevice(downloadFromDevice),
      HasFile(hasFile),
      FileName(fileName),
      HasAdditionalFiles(false) {}

CConfigFileRegistry::CBinding::CBinding(bool downloadFromDevice, bool hasFile, const char* fileName,
                                        bool hasAdditionalFiles, const gcstring_vector& additionalFileNames)
    : CBinding(downloadFromDevice, hasFile, fileName, /*isDefault=*/false) {
    HasAdditionalFiles = hasAdditionalFiles;
    AdditionalFileNames = additionalFileNames;
}

CConfigFileRegistry& CConfigFileRegistry::GetInstance() {
    const GenApi::MutexLock lock(g_configFileRegistryMutex);
    if (!g_instance) {
        // If loading throws, nothing is stored, so the next call tries again.
        g_instance.reset(new CConfigFileRegistry);
    }
    // The lock ends with this return, so the reference is valid only until ReleaseInstance runs.
    return *g_instance;
}

void CConfigFileRegistry::ReleaseInstance() {
    const GenApi::MutexLock lock(g_configFileRegistryMutex);
    g_instance.reset();
}

CConfigFileRegistry::CConfigFileRegistry() : m_impl(std::make_unique<CConfigFileRegistryImpl>()) {
    try {
        // Embedded rules go in first, so they stand ahead of those from files in the load order.
        m_impl->AddRulesFromResources("ConfigFileRegistryStandardRules");
        m_impl->AddRulesFromRegistryDir();
    } catch (const std::exception& e) {
        GENICAM_THROW(RuntimeException, "%s", e.what());
    }
}

CConfigFileRegistry::~CConfigFileRegistry() = default;

CConfigFileRegistryImpl::CConfigFileRegistryImpl() = default;
CConfigFileRegistryImpl::CConfigFileRegistryImpl(const CConfigFileRegistryImpl& other) = default;
CConfigFileRegistryImpl& CConfigFileRegistryImpl::operator=(const CConfigFileRegistryImpl& other) = default;
CConfigFileRegistryImpl::~CConfigFileRegistryImpl() = default;

}  // namespace Kovra
