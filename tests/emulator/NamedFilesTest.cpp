#include <cstdint>
#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include <gmock/gmock.h>

#include <kovra/KovraBase.h>
#include <kovra/KovraDataContainer.h>
#include <kovra/KovraSettings.h>
#include <kovra/Logging.h>
#include <kovra/internal/RegularFile.h>

#include "RawCamera.h"
#include "support/ChildProcess.h"
#include "support/LogCapture.h"
#include "support/MovedLibrary.h"
#include "support/NotAFile.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"
#include "support/Throws.h"

namespace Kovra::Test {
namespace {

using testing::HasSubstr;

namespace fs = std::filesystem;

/// The library beside the emulator in \p folder, with binding rules that give camera 1 a good description and camera 2
/// one named "Named.xml", and settings in the folder above.
void PrepareFolders(const fs::path& folder) {
    // The link puts the emulator plug-in into the folder under test, so it is the one layer that
    // can be loaded from there.
    fs::create_symlink(KOVRA_EMULATOR_FILE, folder / "KovraCamEmu_v12_TL.dll");
    const auto write = [](const fs::path& path, const std::string& content) {
        fs::create_directories(path.parent_path());
        std::ofstream(path) << content;
    };
    const auto rule = [](const std::string& serial, const std::string& file) {
        return "<Rule priority='1'><SerialNumber>" + serial + "</SerialNumber><Download>no</Download><File>" + file +
               "</File></Rule>";
    };
    // Camera 0 has no rule here. Cameras 1 and 2 are told apart by serial number alone.
    write(folder / "rules" / "Rules.xml", "<BindingRules type='custom'><TransportLayer name='DravekCamEmu'>" +
                                              rule("1", "Good.xml") + rule("2", "Named.xml") +
                                              "</TransportLayer></BindingRules>");
    // The node "Columns" serves as a mark: a camera whose node map has it was given this
    // description.
    write(folder / "descriptions" / "Good.xml", R"(<RegisterDescription><Port Name="Device"/><IntReg Name="Columns">
        <Address>8</Address><Length>8</Length><AccessMode>RW</AccessMode><pPort>Device</pPort>
        </IntReg></RegisterDescription>)");
    // The value "above" shows later that the search went on to the parent folder after the file in
    // the library's own folder was refused.
    write(folder / ".." / "kovra.xml", "<settings><setting name='Found'><v>above</v></setting></settings>");
}

TEST(NamedFiles, OnlyARegularFileIsOpenedAndNoneIsReadBeyondItsCap) {
    RunWithLibraryIn("lib", [](const std::string& folderName) {
        const fs::path folder = folderName;
        PrepareFolders(folder);
        // These variables are set before any check starts the library, and they outlive every
        // start and end of it below. Three cameras are needed so that serial numbers 1 and 2
        // exist.
        const ScopedEnv rules("KOVRA_CONFIG_FILE_REGISTRY_PATH", (folder / "rules").string());
        const ScopedEnv descriptions("KOVRA_DEFAULT_CDF_DIR", (folder / "descriptions").string());
        const ScopedEnv count("KOVRA_EMULATED_CAMERAS", "3");

        // Which refusal each kind of stand-in gets.
        const auto refusal = [](NotAFileKind kind, const std::string& tooLarge) {
            // For a regular file and "larger than 16 MiB" this gives "is larger than 16 MiB"; for
            // any other kind the size does not matter and it gives "is no regular file".
            return IsRegular(kind) ? "is " + tooLarge : std::string("is no regular file");
        };
        const struct {
            const char* what;
            fs::path path;
            uint64_t cap;
            std::function<void(const std::string& path, const LogCapture& log, NotAFileKind kind)> check;
        } places[] = {
            // The loader reads no more than a library's headers, whatever its size.
            {"a plug-in", folder / "KovraBroken_v12_TL.dll", kMaxTextFileSize,
             [](const std::string& path, const LogCapture& log, NotAFileKind kind) {
                 const KovraAutoInitTerm kovra;
                 TlInfoList layers;
                 EXPECT_EQ(CTlFactory::GetInstance().EnumerateTls(layers), 1);
                 // A regular file gets as far as the loader, which rejects it; the other kinds are
                 // turned away before that, hence the two messages.
                 EXPECT_THAT(log.Text(), HasSubstr(IsRegular(kind) ? "Could not load TL lib '" + path + "'"
                                                                   : "TL lib '" + path + "' is no regular file"));
             }},
            {"the settings", folder / "kovra.xml", kMaxTextFileSize,
             [&](const std::string& path, const LogCapture& log, NotAFileKind kind) {
                 const KovraAutoInitTerm kovra;
                 gcstring found;
                 // The setting exists only in the file one folder up, so finding it proves that
                 // the refused file did not end the search.
                 EXPECT_TRUE(CKovraSettings::GetSetting("Found", found));
                 EXPECT_EQ(found, "above");
                 EXPECT_THAT(log.Text(), HasSubstr("The settings file '" + path + "' " +
                                                   refusal(kind, "larger than 16 MiB") + " and is passed over."));
             }},
            {"a rules file", folder / "rules" / "RulesToo.xml", kMaxTextFileSize,
             [&](const std::string& path, const LogCapture& log, NotAFileKind kind) {
                 const KovraAutoInitTerm kovra;
                 const DevicePtr described(CreateEmulatedCamera(1));
                 described->Open(DeviceAccessMode_Control);
                 EXPECT_NE(described->GetNodeMap()->GetNode("Columns"), nullptr);
                 // The message is expected for the regular kinds only; for the others it is enough
                 // that the good rules still work.
                 if (IsRegular(kind)) {
                     EXPECT_THAT(log.Text(), HasSubstr("The rules file '" + path + "' " +
                                                       refusal(kind, "larger than 16 MiB") + " and is passed over."));
                 }
             }},
            {"a description", folder / "descriptions" / "Named.xml", kMaxDescriptionFileSize,
             [&](const std::string& path, const LogCapture&, NotAFileKind kind) {
                 const KovraAutoInitTerm kovra;
                 // Camera 2 is bound to this very file, so there is nothing to fall back on and
                 // creating the camera has to fail, with the full path in the message.
                 EXPECT_THROWS_WITH(CreateEmulatedCamera(2), RuntimeException,
                                    "Cannot read the camera description '" + path + "': it " +
                                        refusal(kind, "larger than 64 MiB") + ".");
             }},
            {"a container", folder / "image.gendc", kMaxContainerFileSize,
             [](const std::string& path, const LogCapture&, NotAFileKind kind) {
                 CKovraDataContainer container;
                 // Only the two kinds named here give a reason of their own. For the rest the
                 // empty string leaves just the common start of the message to be compared.
                 const char* const why = kind == NotAFileKind::OverTheCap ? "(It is larger than 4 GiB)"
                                         : kind == NotAFileKind::Endless  ? "(Invalid file size)"
                                                                          : "";
                 EXPECT_THROWS_WITH(container.Load(path.c_str()), RuntimeException,
                                    "Could not load container from file '" + path + "'. " + why);
             }},
            {"a logging configuration", folder / "logging.properties", kMaxTextFileSize,
             [](const std::string& path, const LogCapture&, NotAFileKind kind) {
                 // A regular file fails while it is read and the others when they are opened. The
                 // blank after the path makes sure that the name ends there.
                 EXPECT_THROWS_WITH(CLogging::ConfigureLoggingFromFile(path.c_str()), RuntimeException,
                                    (IsRegular(kind) ? "Failed to read file " : "Failed to open file ") + path + " ");
             }},
        };
        for (const auto& place : places) {
            for (const NotAFileKind kind : kAllNotAFileKinds) {
                SCOPED_TRACE(std::string(place.what) + " that is " + NameOf(kind));
                // A new capture for each round keeps a message from an earlier round from
                // satisfying a later check.
                const LogCapture log;
                const NotAFile standIn(kind, place.path, place.cap);
                // Catching here turns an unexpected exception into a failure of this one round,
                // with its trace, and lets the remaining rounds run.
                try {
                    place.check(place.path.string(), log, kind);
                } catch (const GenericException& exception) {
                    ADD_FAILURE() << exception.GetDescription();
                } catch (const std::exception& exception) {
                    ADD_FAILURE() << exception.what();
                }
                EXPECT_FALSE(standIn.WasOpened());
            }
        }
    });
}

TEST(NamedFiles, ADescriptionLargerThanAZippedOneMayUnpackToIsRefused) {
    // The folder variables take effect only once in a process, so this test needs a process of its
    // own.
    RunInChildProcess([] {
        const TempDir folder;
        // The rule names no serial number, so it holds for whichever camera is created below.
        folder.Write("Rules.xml",
                     "<BindingRules><TransportLayer name='DravekCamEmu'><Rule priority='1'>"
                     "<Download>no</Download><File>Huge.xml</File></Rule></TransportLayer></BindingRules>");
        // Sparse, so it costs no disk space.
        fs::resize_file(folder.Write("Huge.xml", "<RegisterDescription>"), (uintmax_t{64} << 20) + 1);
        const ScopedEnv rules("KOVRA_CONFIG_FILE_REGISTRY_PATH", folder.Path().string());
        const ScopedEnv descriptions("KOVRA_DEFAULT_CDF_DIR", folder.Path().string());
        const KovraAutoInitTerm kovra;
        // The file has (64 << 20) + 1 = 67,108,865 bytes, one more than the cap, so this also pins
        // the exact limit.
        EXPECT_THROWS_WITH(CreateEmulatedCamera(), RuntimeException, "it is larger than 64 MiB.");
    });
}

}  // namespace
}  // namespace Kovra::Test
