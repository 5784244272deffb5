#include <array>
#include <filesystem>
#include <string>
#include <system_error>

#include <kovra/Utilities.h>

#include "platform/Environment.h"
#include "platform/Module.h"
#include "runtime/FilledOnce.h"

namespace Kovra {
namespace {

// One folder, found on first use.
class CachedFolder {
public:
    constexpr CachedFolder(std::string (*find)(), const char* tooLong) : m_find(find), m_tooLong(tooLong) {}

    const char* Get() {
        const Text* text = m_text.Get([this](Text& found) {
            const std::string path = m_find();
            if (path.size() >= found.size()) {
                GENICAM_THROW(GenericException, "%s", m_tooLong);
            }
            path.copy(found.data(), path.size());
            return !path.empty();
        });
        return text != nullptr ? text->data() : "";
    }

private:
    using Text = std::array<char, 260>;

    std::string (*m_find)();
    const char* m_tooLong;
    FilledOnce<Text> m_text;
};

std::string FindBaseFolder() {
    const std::filesystem::path module = Platform::ThisModulePath();
    if (module.empty()) {
        GENICAM_THROW(RuntimeException, "Failed to determine the directory of kovra base.");
    }
    return module.parent_path().string();
}

std::string VariableOrBaseFolder(const char* variable) {
    const auto value = Platform::ReadEnvironmentVariable(variable);
    return value ? *value : getKovraFolderPath(FolderType_Base);
}

std::string FindRulesFolder() {
    if (const auto value = Platform::ReadEnvironmentVariable("KOVRA_CONFIG_FILE_REGISTRY_PATH")) {
        return *value;
    }
    const std::string base = getKovraFolderPath(FolderType_Base);
    const std::array candidates = {base + "/ConfigFileRegistry", base + "/../ConfigFileRegistry",
                                   base + "/../../ConfigFileRegistry"};
    for (const std::string& candidate : candidates) {
        std::error_code ignored;
        if (std::filesystem::exists(candidate, ignored)) {
            return candidate;
        }
    }
    return candidates.front();
}

constinit CachedFolder g_baseFolder(FindBaseFolder, "Kovra base directory path too long");
constinit CachedFolder g_defaultCdfFolder([] { return VariableOrBaseFolder("KOVRA_DEFAULT_CDF_DIR"); },
                                          "Kovra default camera description directory path too long");
constinit CachedFolder g_rulesFolder(FindRulesFolder, "KovraConfigFileRegistry path too long");
constinit CachedFolder g_transportLayerFolder([] { return VariableOrBaseFolder("KOVRA_TL_PATH"); },
                                              "KovraTL path too long");

// By FolderType.
constexpr std::array kFolders = {&g_baseFolder,           &g_defaultCdfFolder, &g_baseFolder, &g_rulesFolder,
                                 &g_transportLayerFolder, &g_baseFolder,       &g_baseFolder};

}  // namespace

const char* getKovraFolderPath(FolderType type) {
    const auto index = static_cast<size_t>(type);
    if (index >= kFolders.size()) {
        GENICAM_THROW(GenericException, "Unknown path type.");
    }
    return kFolders[index]->Get();
}

const char* getKovraPathListDelimiter() { return ";"; }

const char* getKovraPathSeperator() { return "/"; }

}  // namespace Kovra
