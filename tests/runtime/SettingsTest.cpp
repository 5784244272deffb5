/*
 * Covers the settings store, which SetSetting and UpdateSettings fill and ClearSettings empties.
 * UpdateSettings reads kovra.xml from the library's folder or, failing that, from the one above,
 * and records that folder as SettingsDirectory. The store outlives a single call, so the tests
 * clear it wherever earlier entries would blur the result.
 */
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include <kovra/KovraBase.h>
#include <kovra/KovraSettings.h>

#include "support/MovedLibrary.h"

namespace Kovra::Test {
namespace {

// Returns "(none)" for a missing setting, and checks on the way that a failed lookup leaves the
// output untouched and that the returned flag agrees.
gcstring Setting(const char* name) {
    gcstring value = "(none)";
    const bool found = CKovraSettings::GetSetting(name, value);
    EXPECT_EQ(found, value != "(none)");
    return value;
}

void WriteAndUpdate(const std::string& folder, const char* xml) {
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // it is read.
    std::ofstream(folder + "/kovra.xml") << xml;
    CKovraSettings::UpdateSettings();
}

TEST(Settings, AreReplacedByExactName) {
    EXPECT_TRUE(CKovraSettings::SetSetting("Name", "1"));
    EXPECT_TRUE(CKovraSettings::SetSetting("Name", "2"));
    EXPECT_EQ(Setting("Name"), "2");
    EXPECT_EQ(Setting("name"), "(none)");
    CKovraSettings::ClearSettings();
    EXPECT_EQ(Setting("Name"), "(none)");
}

TEST(Settings, TheFileBesideTheLibraryHidesTheOneAbove) {
    RunWithLibraryIn("相机/lib", [](const std::string& folder) {
        CKovraSettings::UpdateSettings();
        EXPECT_EQ(Setting("SettingsDirectory"), "(none)");

        WriteAndUpdate(folder + "/..", "<settings><setting name='Above'><v>1</v></setting></settings>");
        // The path is kept as it was put together, with ".." in it and a slash at the end.
        EXPECT_EQ(Setting("SettingsDirectory"), folder + "/../");
        EXPECT_EQ(Setting("Above"), "1");

        // An update adds to the store, so without this call "Above" would survive from the
        // previous file.
        CKovraSettings::ClearSettings();
        // An empty settings element is enough to hide the other file; the two are not merged.
        WriteAndUpdate(folder, "<settings/>");
        EXPECT_EQ(Setting("SettingsDirectory"), folder + "/");
        EXPECT_EQ(Setting("Above"), "(none)");
    });
}

TEST(Settings, AValueIsTheTextOfTheSettingsFirstElement) {
    RunWithLibraryIn("lib", [](const std::string& folder) {
        CKovraSettings::SetSetting("Earlier", "kept");
        WriteAndUpdate(folder, R"(<?xml version="1.0"?><!-- head -->
            <settings>
                <setting name="Twice"><value>first</value></setting>
                <setting name="Twice"> <!-- why --> <value> a &amp; b</value></setting>
                <setting name="Plain">text</setting>
                <setting name="Childless"/>
                <setting><value>nameless</value></setting>
                <other name="Other"><value>1</value></other>
                <setting name="SettingsDirectory"><value>elsewhere</value></setting>
            </settings>)");
        // The later "Twice" wins, with its entity decoded and its leading space kept. Text outside
        // a child element gives an empty value, while a setting without content or without a name
        // is not stored. The file may even override the recorded folder, and a setting made before
        // the update survives it.
        const char* const expected[][2] = {{"Earlier", "kept"},
                                           {"Twice", " a & b"},
                                           {"Plain", ""},
                                           {"Childless", "(none)"},
                                           {"", "(none)"},
                                           {"Other", "(none)"},
                                           {"SettingsDirectory", "elsewhere"}};
        for (const auto& [name, value] : expected) {
            EXPECT_EQ(Setting(name), value) << name;
        }
    });
}

TEST(Settings, AFaultyFileYieldsOnlyItsFolder) {
    RunWithLibraryIn("lib", [](const std::string& folder) {
        // In the third text the setting is complete before the missing end tag shows, yet it is
        // not stored: a file counts as a whole or not at all. The folder is recorded all the same.
        for (const char* xml : {"", "<!-- -->", "<settings><setting name='A'><v>1</v></setting>",
                                "<other><setting name='A'><v>1</v></setting></other>"}) {
            CKovraSettings::ClearSettings();
            WriteAndUpdate(folder, xml);
            EXPECT_EQ(Setting("SettingsDirectory"), folder + "/");
            EXPECT_EQ(Setting("A"), "(none)");
        }
    });
}

TEST(Settings, EachStartReadsTheFileAnew) {
    RunWithLibraryIn("lib", [](const std::string& folder) {
        for (const std::string value : {"1", "2"}) {
            std::ofstream(folder + "/kovra.xml")
                << "<settings><setting name='A'><v>" << value << "</v></setting></settings>";
            // Starting the library reads the file, so the file has to be written first. The object
            // ends with the loop pass, and the second start must see "2" without a call to
            // ClearSettings.
            const KovraAutoInitTerm kovra;
            EXPECT_EQ(Setting("A"), value);
        }
    });
}

}  // namespace
}  // namespace Kovra::Test
