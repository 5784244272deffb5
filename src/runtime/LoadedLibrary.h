#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace Kovra {

/// Unloads a library.
struct LoadedLibraryDeleter {
    void operator()(void* module) const;
};

/// Keeps one dynamic library loaded, and the text of the last failure. It is for one thread at a time.
class LoadedLibrary {
public:
    /// Loads a library in place of the present one, which stays if that fails. The path may refer to environment
    /// variables and use either separator; a bare file name is searched for as the system does.
    bool Load(const char* path);

    /// The same for a path in which "$", "%" and "\" are ordinary characters.
    bool LoadVerbatim(const std::string& path);

    void Unload() { m_module.reset(); }
    bool IsLoaded() const { return m_module != nullptr; }

    /// The address of an exported function or object, or null.
    void* GetSymbol(const char* name);

    /// Why the last Load or GetSymbol failed; empty if it did not.
    const std::string& LastError() const { return m_lastError; }

private:
    void FormatWin32Error(uint32_t code, std::string systemText);

    std::unique_ptr<void, LoadedLibraryDeleter> m_module;
    std::string m_lastError;
};

}  // namespace Kovra
