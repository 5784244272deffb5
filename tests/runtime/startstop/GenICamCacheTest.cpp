/*
 * Checks what initialization makes of the environment variable for the GenICam cache folder. Each
 * row of a table sets three variables, starts the library and compares the variable's final value
 * and the first warning in the log. The variable must end up naming an existing directory or be
 * unset.
 */
#include <filesystem>

#include <gtest/gtest.h>

#include <kovra/KovraBase.h>

#include "support/LogCapture.h"
#include "support/ScopedEnv.h"

namespace Kovra::Test {
namespace {

using Value = std::optional<std::string>;

TEST(GenICamCache, TheVariableEndsUpNamingAnExistingFolderOrNothing) {
    const TempDir folder;
    const std::string root = folder.Path();
    const std::string file = folder.Write("file", "");
    // A regular file occupies the place of the cache folder itself, so the path exists but is no
    // directory.
    const std::string taken = folder.Write("taken/GenICam/xml/cache", "");
    const Value unset;
    const char* const noName = "Could not build default GenICam cache directory name. GenICam cache won't be used.";
    const auto removed = [](const std::string& path) {
        return "Directory '" + path +
               "' from GENICAM_CACHE_V3_5 does not exist. Removing GENICAM_CACHE_V3_5 from environment.";
    };
    // A preset variable takes precedence, XDG_CACHE_HOME comes next and HOME last. A relative
    // XDG_CACHE_HOME is passed over, so that row ends up below HOME.
    const struct {
        Value before;
        Value cacheHome;
        Value home;
        Value after;
        std::string firstWarning;
    } cases[] = {
        {root, root + "/unused", unset, root, ""},
        {root + "/missing", root + "/unused", unset, unset, removed(root + "/missing")},
        {unset, root + "/xdg", root, root + "/xdg/GenICam/xml/cache", ""},
        {unset, "relative", root, root + "/.cache/GenICam/xml/cache", ""},
        {unset, unset, unset, unset, noName},
        {unset, root + "/" + std::string(250, 'x'), unset, unset, noName},
        {unset, root + "/taken", unset, unset, removed(taken)},
        {unset, file, unset, unset,
         "Could not create directory '" + file + "/GenICam/xml/cache'. GenICam cache won't be used."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(&c - cases);
        const ScopedEnv cache("GENICAM_CACHE_V3_5", c.before);
        const ScopedEnv cacheHome("XDG_CACHE_HOME", c.cacheHome);
        const ScopedEnv home("HOME", c.home);
        const LogCapture log;
        // Declared last: the environment and the log capture must be in place before
        // initialization, and termination runs before they are undone.
        const KovraAutoInitTerm kovra;

        const char* after = std::getenv("GENICAM_CACHE_V3_5");
        EXPECT_EQ(after != nullptr ? Value(after) : unset, c.after);
        EXPECT_TRUE(after == nullptr || std::filesystem::is_directory(after));

        const std::string text = log.Text();
        const std::string prefix = "WARNING kovra.base: ";
        const size_t start = text.find(prefix);
        // Without a warning the line is the bare prefix, which equals the prefix with an empty
        // expected text. Later warnings are not compared.
        const std::string line = start != text.npos ? text.substr(start, text.find('\n', start) - start) : prefix;
        EXPECT_EQ(line, prefix + c.firstWarning);
    }
    // Neither the cache home that a preset variable made needless nor the missing folder may have
    // been created.
    EXPECT_FALSE(std::filesystem::exists(root + "/unused") || std::filesystem::exists(root + "/missing"));
}

}  // namespace
}  // namespace Kovra::Test
