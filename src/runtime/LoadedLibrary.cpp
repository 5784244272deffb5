#include "runtime/LoadedLibrary.h"

#include <algorithm>
#include <utility>

#include <genicam/Exception.h>

#include "platform/Module.h"
#include "runtime/Environment.h"

namespace Kovra {
namespace {

constexpr uint32_t kModuleNotFound = 0x7e;
constexpr uint32_t kSymbolNotFound = 0x7f;

}  // namespace

void LoadedLibraryDeleter::operator()(void* module) const { Platform::UnloadModule(module); }

bool LoadedLibrary::Load(const char* path) {
    std::string expandedPath = path != nullptr ? path : "";
    if (ExpandEnvironmentVariables(expandedPath) < 0) {
        m_lastError = "Failed to expand environment variables";
        return false;
    }
    std::replace(expandedPath.begin(), expandedPath.end(), '\\', '/');
    return LoadVerbatim(expandedPath);
}

bool LoadedLibrary::LoadVerbatim(const std::string& path) {
    void* module = Platform::LoadModule(path);
    if (module == nullptr) {
        FormatWin32Error(kModuleNotFound, Platform::LastModuleError());
        return false;
    }
    m_module.reset(module);
    m_lastError.clear();
    return true;
}

void* LoadedLibrary::GetSymbol(const char* name) {
    if (!IsLoaded()) {
        return nullptr;
    }
    void* symbol = Platform::FindModuleSymbol(m_module.get(), name);
    if (symbol != nullptr) {
        m_lastError.clear();
    } else {
        FormatWin32Error(kSymbolNotFound, Platform::LastModuleError());
    }
    return symbol;
}

void LoadedLibrary::FormatWin32Error(uint32_t code, std::string systemText) {
    m_lastError = std::move(systemText);
    if (m_lastError.empty()) {
        m_lastError = GenICam::FormatDescription("FormatMessage failed for error code 0x%x", code);
    }
}

}  // namespace Kovra
