#pragma once

#include <filesystem>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include <kovra/ConfigFileRegistry.h>
#include <kovra/DeviceInfo.h>

#include "support/ScopedEnv.h"
#include "support/TempDir.h"

namespace Kovra::Test {

/// Starts each test with no registry and no rules folder. Bare file names are joined to "/cdf".
class RulesFixture : public testing::Test {
protected:
    ~RulesFixture() override { Reset(); }

    /// The library remembers the rules folder for the life of the process, so all tests use this one.
    static std::filesystem::path Folder() { return Root().Path() / "r\u00e8gles \u89c4\u5219"; }

    static void Reset() {
        CConfigFileRegistry::ReleaseInstance();
        std::filesystem::remove_all(Folder());
    }

    static std::string Write(const std::string& name, const std::string& text) {
        return Root().Write(Folder() / name, text);
    }

    /// A whole rules text with \p rules for the transport layer "Test".
    static std::string Text(const std::string& rules, const std::string& type = "custom") {
        return "<BindingRules type='" + type + "'><TransportLayer name='Test'>" + rules +
               "</TransportLayer></BindingRules>";
    }

    /// Makes a rule of these elements the only one for "Test".
    static void UseRule(const std::string& elements) {
        Reset();
        Write("Rules.xml", Text("<Rule>" + elements + "</Rule>"));
    }

    /// A null argument leaves the property out of the device's description.
    static CConfigFileRegistry::CBinding Bind(const char* deviceClass = "Test", const char* vendor = "Dravek",
                                              const char* model = "Model", const char* serial = "1") {
        CDeviceInfo device;
        for (const auto& [key, value] : {std::pair{"DeviceClass", deviceClass}, std::pair{"VendorName", vendor},
                                         std::pair{"ModelName", model}, std::pair{"SerialNumber", serial}}) {
            if (value != nullptr) {
                device.SetPropertyValue(key, value);
            }
        }
        return CConfigFileRegistry::GetInstance().GetXmlFileBinding(device);
    }

    static gcstring BoundFile() { return Bind().FileName; }

private:
    static const TempDir& Root() {
        static const TempDir root;
        return root;
    }

    ScopedEnv m_rulesFolder{"KOVRA_CONFIG_FILE_REGISTRY_PATH", Folder()};
    ScopedEnv m_descriptionFolder{"KOVRA_DEFAULT_CDF_DIR", "/cdf"};
};

}  // namespace Kovra::Test
