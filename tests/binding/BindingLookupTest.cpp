/*
 * Checks how the properties of a device lead to a binding: which rule applies, how its patterns
 * match and how its file names are resolved. Tests with many variants walk a table, set up rules
 * through the fixture where they need their own, and look up a device for each row. Environment
 * variables are set by scoped objects, which must live until the lookup is done.
 */
#include <optional>
#include <string>

#include <gmock/gmock.h>

#include <kovra/Utilities.h>

#include "binding/RulesFixture.h"
#include "support/ChildProcess.h"
#include "support/Throws.h"

namespace Kovra::Test {
namespace {

using testing::ElementsAre;

using BindingLookup = RulesFixture;

// The device class is compared with regard to case, the vendor without: "dravekgige" gets the
// default, but "DRAVEK" finds the camera link rule. "Dravek Cameras" does not, as the vendor must
// match as a whole. For "DravekUsb" even a null vendor will do.
TEST_F(BindingLookup, TheStandardRulesOrElseTheDefaultApply) {
    const struct {
        const char* deviceClass;
        const char* vendor;
        bool isDefault;
        std::string file;
    } cases[] = {
        {"DravekGigE", "Anyone", false, ""},
        {"DravekUsb", nullptr, false, ""},
        {"DravekCamEmu", "Dravek", false, ""},
        {"DravekCameraLink", "DRAVEK", false, "/cdf/Dravek_CameraLink.zip"},
        {"DravekCameraLink", "Dravek Cameras", true, ""},
        {"DravekCameraLink", nullptr, true, ""},
        {"DravekCamEmu", "Anyone", true, ""},
        {"dravekgige", "Dravek", true, ""},
        {nullptr, "Dravek", true, ""},
    };
    for (const auto& c : cases) {
        // A testing::Message prints a null pointer as "(null)". Streaming a null string straight
        // into a standard stream would be undefined.
        SCOPED_TRACE(testing::Message() << c.deviceClass << ", " << c.vendor);
        const auto binding = Bind(c.deviceClass, c.vendor);
        EXPECT_EQ(binding.IsDefault, c.isDefault);
        EXPECT_TRUE(binding.DownloadFromDevice);
        EXPECT_EQ(binding.HasFile, !c.file.empty());
        EXPECT_EQ(binding.FileName, c.file);
        EXPECT_FALSE(binding.HasAdditionalFiles);
        EXPECT_TRUE(binding.AdditionalFileNames.empty());
    }
}

// "M\d+" accepts "m42", so case is ignored. "m|m1" must accept "m1" although its first alternative
// already matches a part. Blanks in a pattern count, and a null model is matched as the text
// "N/A".
TEST_F(BindingLookup, EachPatternMustMatchTheWholeOfItsOwnProperty) {
    const struct {
        const char* elements;
        const char* model;
        bool matches;
    } cases[] = {
        {R"(<Manufacturer>dravek</Manufacturer><Name>M\d+</Name><SerialNumber>1</SerialNumber>)", "m42", true},
        {"<Manufacturer>dravek</Manufacturer><Name>m</Name><SerialNumber>2</SerialNumber>", "m", false},
        {"<Name>m</Name>", "m1", false},
        {"<Name>m</Name>", "1m", false},
        {"<Name>m|m1</Name>", "m1", true},
        {"<Name> m </Name>", "m", false},
        {"<Name> m </Name>", " m ", true},
        {"<Name/>", "", true},
        {"<Name><!-- hides the text -->m</Name>", "m", false},
        {"<Name>N/A</Name>", nullptr, true},
    };
    for (const auto& c : cases) {
        UseRule(c.elements);
        // The serial number is "1" for each row, so the second row fails on its serial number
        // pattern alone.
        EXPECT_EQ(!Bind("Test", "Dravek", c.model, "1").IsDefault, c.matches) << c.elements << " on " << c.model;
    }
}

// A priority of "-1" beats "9" because it is read as an unsigned number, 4294967295. At equal
// priority a custom rule wins even when loaded first, and between equals the later one wins.
// "Custom" with a capital does not count as custom, so there "/first" wins.
TEST_F(BindingLookup, PriorityDecidesThenCustomThenLoadOrder) {
    const struct {
        std::string firstPriority, firstType, secondPriority, secondType, winner;
    } cases[] = {
        {"1", "standard", "0", "custom", "/first"},    {"0", "custom", "1", "standard", "/second"},
        {"-1", "standard", "9", "custom", "/first"},   {"0", "custom", "0", "standard", "/first"},
        {"0", "custom", "0", "Custom", "/first"},      {"0", "custom", "0", "custom", "/second"},
        {"0", "standard", "0", "standard", "/second"},
    };
    for (const auto& c : cases) {
        Reset();
        // The rows with equal types depend on Rules1.xml being loaded before Rules2.xml.
        Write("Rules1.xml", Text("<Rule priority='" + c.firstPriority + "'><File>/first</File></Rule>", c.firstType));
        Write("Rules2.xml",
              Text("<Rule priority='" + c.secondPriority + "'><File>/second</File></Rule>", c.secondType));
        // The loop variable must stay a reference into the array, or this subtraction would not
        // give the index of the row.
        EXPECT_EQ(BoundFile(), c.winner) << "case " << &c - cases;
    }
}

// Whether a name is bare is decided after expansion: "$(BINDING_FOLDER)" becomes "/opt/cdf", which
// has a separator and is not joined. "C:x.zip" stays as it is because of its drive letter, while
// "1:x.zip" has none and is joined. A lone "%" comes out doubled.
TEST_F(BindingLookup, ExpandsFileNamesAndJoinsOnlyBareOnesToTheFolder) {
    const ScopedEnv folder("BINDING_FOLDER", "/opt/cdf");
    const ScopedEnv unset("BINDING_UNSET", std::nullopt);
    const struct {
        std::string written, resolved;
    } cases[] = {
        {"x.zip", "/cdf/x.zip"},
        {"..zip", "/cdf/..zip"},
        {"1:x.zip", "/cdf/1:x.zip"},
        {"a%b.zip", "/cdf/a%%b.zip"},
        {"$(BINDING_UNSET)x.zip", "/cdf/x.zip"},
        {"$(BINDING_FOLDER)", "/opt/cdf"},
        {"%BINDING_FOLDER%/../x.zip", "/opt/cdf/../x.zip"},
        {"%BINDING_UNSET%", ""},
        {"sub/x.zip", "sub/x.zip"},
        {"sub\\x.zip", "sub\\x.zip"},
        {"C:x.zip", "C:x.zip"},
        {"z:", "z:"},
        {".", "."},
        {"..", ".."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.written);
        UseRule("<File>" + c.written + "</File><AdditionalFile>" + c.written + "</AdditionalFile>");
        const auto binding = Bind();
        EXPECT_EQ(binding.FileName, c.resolved);
        EXPECT_EQ(binding.HasFile, !c.resolved.empty());
        // A name that expands to nothing clears HasFile above, yet still takes up an entry in this
        // list.
        EXPECT_THAT(binding.AdditionalFileNames, ElementsAre(c.resolved));
    }
}

TEST_F(BindingLookup, EveryLookupReadsTheEnvironmentAnew) {
    // Set once, before the variable exists in its first value. Were the name expanded on loading,
    // the loop could not see both values.
    UseRule("<File>$(BINDING_FILE)</File>");
    for (const std::string name : {"one", "two"}) {
        const ScopedEnv file("BINDING_FILE", name);
        EXPECT_EQ(BoundFile(), "/cdf/" + name);
    }
}

TEST_F(BindingLookup, ABareNameStaysAsWrittenWhileTheFolderIsUnusable) {
    RunInChildProcess([] {
        const ScopedEnv file("BINDING_FILE", "x.zip");
        UseRule("<File>$(BINDING_FILE)</File><AdditionalFile>sub/$(BINDING_FILE)</AdditionalFile>");

        // With 260 characters the folder is unusable. The bare file name then comes back
        // unexpanded, while the additional one, which has a separator and needs no folder, is
        // still expanded.
        const ScopedEnv overlong("KOVRA_DEFAULT_CDF_DIR", std::string(260, 'x'));
        EXPECT_EQ(BoundFile(), "$(BINDING_FILE)");
        EXPECT_THAT(Bind().AdditionalFileNames, ElementsAre("sub/x.zip"));

        // Hides the overlong value until the end of the scope. Without the variable, bare names
        // are joined to the base folder.
        const ScopedEnv unset("KOVRA_DEFAULT_CDF_DIR", std::nullopt);
        EXPECT_EQ(BoundFile(), std::string(getKovraFolderPath(FolderType_Base)) + "/x.zip");
    });
}

// "(a*)*b" can split a run of "a" in a huge number of ways, and without a "b" all of them fail.
// The last pattern fails only at the "c" after a million characters.
TEST_F(BindingLookup, APatternThatExplodesFailsThatLookupAlone) {
    const struct {
        std::string pattern, model;
    } cases[] = {
        {"(a*)*b", std::string(64, 'a')},
        // A long pattern does not earn more time: the regex library's own limit would allow this one many minutes.
        {"(a*)*b|" + std::string(8000, 'c'), std::string(1000, 'a')},
        {"(a|b)*", std::string(1'000'000, 'a') + "c"},
    };
    for (const auto& c : cases) {
        // Shortened because the second pattern has 8007 characters.
        SCOPED_TRACE(c.pattern.substr(0, 20));
        UseRule("<Manufacturer>Dravek</Manufacturer><Name>" + c.pattern + "</Name>");
        EXPECT_THROWS_WITH(Bind("Test", "Dravek", c.model.c_str()), RuntimeException,
                           "Error occurred when matching regular expression: ");
        // With another vendor the same rule is passed over without an error, and the "AAB" below,
        // which all three patterns match, shows that the rule still works after the failure.
        EXPECT_TRUE(Bind("Test", "Other", c.model.c_str()).IsDefault);
        EXPECT_FALSE(Bind("Test", "Dravek", "AAB").IsDefault);
    }
}

}  // namespace
}  // namespace Kovra::Test
