#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <utility>

#include <kovra/KovraSettings.h>
#include <kovra/Utilities.h>
#include <kovra/internal/RegularFile.h>

#include "runtime/SettingsStore.h"
#include "runtime/StartStopLog.h"
#include "runtime/XmlNode.h"

namespace Kovra {
namespace {

constexpr char kFileName[] = "kovra.xml";

// A link counts as there even when it leads nowhere.
bool IsThere(const std::string& path) {
    std::error_code ignored;
    return std::filesystem::exists(std::filesystem::symlink_status(path, ignored));
}

struct SettingsFile {
    std::string folder;  // With a separator at its end.
    std::string text;
};

// A pipe would hold up the start for ever, a folder cannot be read, and a file that is too large, or never ends, would
// take the memory.
std::optional<SettingsFile> FindSettingsFile() {
    const std::string base = getKovraFolderPath(FolderType_Base);
    for (const std::string& folder : {base + "/", base + "/../"}) {
        const std::string path = folder + kFileName;
        if (!IsThere(path)) {
            continue;
        }
        std::string text;
        const FileRefusal refusal = ReadRegularFile(path.c_str(), kMaxTextFileSize, text);
        // One that cannot be read is there all the same, and gives the folder alone.
        if (refusal == FileRefusal::None || refusal == FileRefusal::Unreadable) {
            return SettingsFile{folder, std::move(text)};
        }
        StartStopLog().warn("The settings file '%s' is %s and is passed over.", path.c_str(),
                            DescribeRefusal(refusal, kMaxTextFileSize).c_str());
    }
    return std::nullopt;
}

void ReadSettings(const SettingsFile& file) {
    CXmlNode root;
    root.LoadFromString(file.text);
    if (root.GetName() != "settings") {
        return;
    }
    for (CXmlNode child = root.GetFirstChild(); child.IsValid(); child = child.GetNextSibling()) {
        const CXmlNode name = child.GetAttribute("name");
        const CXmlNode content = child.GetFirstChild();
        if (child.GetName() == "setting" && name.IsValid() && content.IsValid()) {
            CKovraSettings::SetSetting(name.GetValue().c_str(), content.GetValue());
        }
    }
}

}  // namespace

bool CKovraSettings::GetSetting(const char* name, gcstring& value) {
    const GenApi::AutoLock lock(g_settingsLock);
    const auto found = g_settings.find(name);
    if (found == g_settings.end()) {
        return false;
    }
    value = found->second;
    return true;
}

bool CKovraSettings::SetSetting(const char* name, const gcstring& value) {
    const GenApi::AutoLock lock(g_settingsLock);
    g_settings.insert_or_assign(name, value);
    return true;
}

void CKovraSettings::ClearSettings() {
    const GenApi::AutoLock lock(g_settingsLock);
    g_settings.clear();
}

void CKovraSettings::UpdateSettings() {
    const GenApi::AutoLock lock(g_settingsLock);
    try {
        if (const std::optional<SettingsFile> file = FindSettingsFile()) {
            SetSetting("SettingsDirectory", file->folder);
            ReadSettings(*file);
        }
    } catch (...) {
        // A faulty settings file must not keep the cameras from working.
    }
}

}  // namespace Kovra
