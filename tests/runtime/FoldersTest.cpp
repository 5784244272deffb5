/*
 * Checks where the library looks for its folders: in an environment variable if one is set,
 * otherwise relative to the place where the library itself lies. A process keeps the first usable
 * path, so the order of calls matters and the cases run through helpers that move the library or
 * start a child process.
 */
#include <filesystem>
#include <future>
#include <string>

#include <gtest/gtest.h>

#include <kovra/Utilities.h>

#include "support/MovedLibrary.h"
#include "support/Throws.h"

namespace Kovra::Test {
namespace {

constexpr struct {
    FolderType type;
    const char* variable;
    const char* tooLong;
} kConfigurable[] = {
    {FolderType_DefaultCdf, "KOVRA_DEFAULT_CDF_DIR", "camera description directory path too long"},
    {FolderType_ConfigFileRegistry, "KOVRA_CONFIG_FILE_REGISTRY_PATH", "KovraConfigFileRegistry path too long"},
    {FolderType_TransportLayer, "KOVRA_TL_PATH", "KovraTL path too long"},
};

// Must run before the first lookup, as a variable inherited from the caller would replace the
// default and then be kept.
void UnsetVariables() {
    for (const auto& folder : kConfigurable) {
        unsetenv(folder.variable);
    }
}

TEST(Folders, DefaultToWhereTheLibraryLies) {
    RunWithLibraryIn("opt/Kämera lib", [](const std::string& folder) {
        UnsetVariables();
        // Starts a lookup on a second thread so that the first calls may overlap. The variables
        // are unset before that, because changing the environment while another thread reads it is
        // a data race.
        auto racing = std::async(std::launch::async, getKovraFolderPath, FolderType_TransportLayer);
        for (const int type : {4, 0, 1, 2, 5, 6}) {
            EXPECT_EQ(getKovraFolderPath(static_cast<FolderType>(type)), folder) << type;
        }
        EXPECT_EQ(racing.get(), folder);
        EXPECT_EQ(getKovraFolderPath(FolderType_ConfigFileRegistry), folder + "/ConfigFileRegistry");
        EXPECT_STREQ(getKovraPathSeperator(), "/");
        EXPECT_STREQ(getKovraPathListDelimiter(), ";");
        // The values just outside either end of the folder types.
        for (const int type : {-1, 7}) {
            EXPECT_THROWS_WITH(getKovraFolderPath(static_cast<FolderType>(type)), GenericException,
                               "Unknown path type.");
        }
    });
}

TEST(Folders, RulesAreLookedForUpToTwoLevelsAbove) {
    RunWithLibraryIn("a/b", [](const std::string& folder) {
        UnsetVariables();
        // The test folder ends in a/b, so this lies beside a. The path comes back with its ../..
        // unresolved.
        std::filesystem::create_directory(folder + "/../../ConfigFileRegistry");
        EXPECT_EQ(getKovraFolderPath(FolderType_ConfigFileRegistry), folder + "/../../ConfigFileRegistry");
    });
}

TEST(Folders, TheFirstUsableValueOfAVariableStands) {
    RunInChildProcess([] {
        for (const auto& folder : kConfigurable) {
            // 260 characters are refused and an empty value is returned as it is, but neither is
            // kept: the next lookup reads the variable again.
            setenv(folder.variable, std::string(260, 'x').c_str(), 1);
            EXPECT_THROWS_WITH(getKovraFolderPath(folder.type), GenericException, folder.tooLong);
            setenv(folder.variable, "", 1);
            EXPECT_STREQ(getKovraFolderPath(folder.type), "");

            // Seven characters plus 252 make 259, the longest length accepted. The reference to
            // HOME comes back unexpanded.
            const std::string longest = "$(HOME)" + std::string(252, 'x');
            setenv(folder.variable, longest.c_str(), 1);
            EXPECT_EQ(getKovraFolderPath(folder.type), longest);
            setenv(folder.variable, "too late", 1);
            EXPECT_EQ(getKovraFolderPath(folder.type), longest);
        }
    });
}

TEST(Folders, AnOverLongLibraryFolderIsRefused) {
    // Two levels are needed because Linux limits a single name to 255 bytes; together they make at
    // least 261 characters.
    RunWithLibraryIn(std::string(200, 'a') + "/" + std::string(60, 'b'), [](const std::string&) {
        EXPECT_THROWS_WITH(getKovraFolderPath(FolderType_Base), GenericException, "Kovra base directory path too long");
    });
}

}  // namespace
}  // namespace Kovra::Test
