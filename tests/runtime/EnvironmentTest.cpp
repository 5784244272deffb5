/*
 * Checks reading and expanding environment variables, and the texts that describe the running
 * system. The variables are set through scoped objects, while the system texts are compared with
 * what uname and /etc/os-release report on the same machine.
 */
#include <sys/utsname.h>

#include <gmock/gmock.h>

#include <kovra/Utilities.h>

#include "runtime/Environment.h"
#include "runtime/SystemInformation.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"

namespace Kovra::Test {
namespace {

TEST(Environment, AnEmptyVariableIsSetAndAMissingOneLeavesTheValue) {
    const ScopedEnv empty("KOVRA_EMPTY", "");
    // The byte 0xFF never occurs in UTF-8, so this shows that values are passed on byte for byte.
    const ScopedEnv bytes("KOVRA_BYTES", "ä\xFF");
    gcstring value = "old";
    // The cast gives the list one element type; a bare nullptr would keep it from being deduced.
    for (const char* name : {"KOVRA_UNSET", "", static_cast<const char*>(nullptr)}) {
        EXPECT_FALSE(GetValueOfEnvironmentVariable(name, value));
    }
    EXPECT_EQ(value, "old");
    EXPECT_TRUE(GetValueOfEnvironmentVariable("KOVRA_EMPTY", value));
    EXPECT_EQ(value, "");
    EXPECT_TRUE(GetValueOfEnvironmentVariable("KOVRA_BYTES", value));
    EXPECT_EQ(value, "ä\xFF");
}

TEST(Environment, ReferencesAreExpandedOnce) {
    // The value contains a reference to its own variable, so expanding the result again would
    // never come to an end.
    const ScopedEnv variable("V", "<%V%>");
    const struct {
        const char* text;
        const char* expanded;
        int references;
    } cases[] = {
        {"a$(V)b%V%c", "a<%V%>b<%V%>c", 2},
        {"%V%", "<%V%>", 1},
        {"$(KOVRA_UNSET)rest", "rest", 1},
        {"a$$(V)", "a$(V)", 0},
        {"$(V $x $", "$(V $x $", 0},
        {"$()$(V)", "$()<%V%>", 1},
        {"a%%b", "a%%b", 0},
        {"50%", "50%%", 0},
        {"", "", 0},
        {"%", "%%", 1},
        {"a%", "a%%", 1},
        {"%%", "%%", 0},
        {"$$", "$$", 0},
    };
    for (const auto& c : cases) {
        gcstring text = c.text;
        // The text is changed in place and the references are counted. An unset variable counts as
        // well and leaves nothing behind, while $$( yields a literal $( and counts as none.
        EXPECT_EQ(Kovra::ReplaceEnvironmentVariables(text), c.references) << c.text;
        EXPECT_EQ(text, c.expanded);
    }
}

TEST(SystemInformation, NamesTheKernelAndTheDistribution) {
    utsname names{};
    uname(&names);
    std::string text;
    EXPECT_TRUE(GetOperatingSystemVersionText(text));
    EXPECT_THAT(text, testing::MatchesRegex("[0-9]+\\.[0-9]+\\.[0-9]+"));
    // Only the first two numbers are compared: from 1.2.3 the test takes "1.2".
    EXPECT_THAT(names.release, testing::StartsWith(text.substr(0, text.rfind('.'))));
    EXPECT_TRUE(GetKernelVersion(nullptr, nullptr, nullptr));

    ASSERT_TRUE(GetOperatingSystemDescription(text));
    // The class without quotes makes sure that the quotes around values in os-release are gone.
    EXPECT_THAT(text, testing::MatchesRegex("[^\"]+, 64-Bit"));
    EXPECT_THAT(ReadFile("/etc/os-release"), testing::HasSubstr(text.substr(0, text.rfind(','))));
}

}  // namespace
}  // namespace Kovra::Test
