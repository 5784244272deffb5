/*
 * Exercises the category table, the on/off switch and the CLogging wrapper, and reads the output
 * back from a capture or a file. A category name is looked up once for an id, and lines are then
 * written under that id. Table and switch belong to the whole process, so tests that count ids or
 * need a first lookup run in a child process.
 */
#include <string>
#include <thread>

#include <gmock/gmock.h>

#include <kovra/Logging.h>

#include "runtime/Log.h"
#include "support/ChildProcess.h"
#include "support/LogCapture.h"
#include "support/ScopedEnv.h"
#include "support/Throws.h"

namespace Kovra::Test {
namespace {

using namespace dvlog;
using testing::HasSubstr;
using testing::Not;

// The id handed out when there is none to give: logging is off, the name is null or empty, or the
// table has no room.
constexpr uint64_t kNone = UINT64_MAX;

TEST(Logging, EachLevelIsWrittenWithItsPriority) {
    const LogCapture log;
    const uint64_t category = LogGetCatID("kovra.test");
    const struct {
        LogLevel level;
        std::string word;
    } cases[] = {{LogLevel_Debug, "DEBUG"},     {LogLevel_Info, "INFO"},   {LogLevel_Notice, "NOTICE"},
                 {LogLevel_Warning, "WARNING"}, {LogLevel_Error, "ERROR"}, {LogLevel_Critical, "CRITICAL"}};
    for (const auto& c : cases) {
        EXPECT_TRUE(LogTrace(category, c.level, "level %d", c.level));
        EXPECT_THAT(log.Text(), HasSubstr(c.word + " kovra.test: level " + std::to_string(c.level)));
    }
    // The call still reports success, so true does not mean that a line was written.
    EXPECT_TRUE(LogTrace(category, static_cast<LogLevel>(48), "below debug"));
    EXPECT_THAT(log.Text(), Not(HasSubstr("below debug")));

    const CLogging logger("kovra.test");
    logger.debug("%d", 1);
    logger.info("%d", 2);
    logger.warn("%d", 3);
    logger.error("%d", 4);
    for (const char* line :
         {"DEBUG kovra.test: 1", "INFO kovra.test: 2", "WARNING kovra.test: 3", "ERROR kovra.test: 4"}) {
        EXPECT_THAT(log.Text(), HasSubstr(line));
    }
}

TEST(Logging, IdentifiersIgnoreCaseAndOutliveAShutDown) {
    LogEnable(true);
    const uint64_t category = LogGetCatID("kovra.test.Lasting");
    EXPECT_EQ(LogGetCatID("KOVRA.TEST.LASTING"), category);
    EXPECT_EQ(LogGetCatID(""), kNone);
    EXPECT_EQ(LogGetCatID(nullptr), kNone);
    // 499 is the last slot of the table, unused here, and 500 the first index beyond it.
    for (const uint64_t unknown : {uint64_t{499}, uint64_t{500}, kNone}) {
        EXPECT_FALSE(LogTrace(unknown, LogLevel_Error, "lost"));
    }

    // While logging is off even a known name yields no id, and a logger built now stays silent
    // after logging returns. The id obtained earlier works again.
    LogEnable(false);
    CLogging::DeInitializeLogging();
    EXPECT_EQ(LogGetCatID("kovra.test.Lasting"), kNone);
    EXPECT_FALSE(LogTrace(category, LogLevel_Error, "lost"));
    const CLogging tooEarly("kovra.test");

    const LogCapture log;
    tooEarly.error("lost");
    EXPECT_TRUE(LogTrace(category, LogLevel_Error, "found"));
    EXPECT_THAT(log.Text(), AllOf(HasSubstr("kovra.test.Lasting: found"), Not(HasSubstr("lost"))));
}

TEST(Logging, TheTableHolds500Categories) {
    RunInChildProcess([] {
        EXPECT_EQ(LogGetCatID("off at first"), kNone);
        LogEnable(true);
        for (uint64_t id = 0; id < 500; ++id) {
            // Ids are handed out in order from 0, which holds only in a process that has
            // registered no category yet.
            ASSERT_EQ(LogGetCatID(std::to_string(id).c_str()), id);
        }
        // A full table refuses new names but still finds the old ones.
        EXPECT_EQ(LogGetCatID("500"), kNone);
        EXPECT_EQ(LogGetCatID("499"), 499U);
    });
}

TEST(Logging, TheNamesShare15499Bytes) {
    RunInChildProcess([] {
        LogEnable(true);
        // Terminators count: 15489 + 1 bytes leave 9 of the 15499. Nine characters need 10 and are
        // refused without using up an id, eight need exactly 9, and after that nothing fits.
        EXPECT_EQ(LogGetCatID(std::string(15489, 'x').c_str()), 0U);
        EXPECT_EQ(LogGetCatID("123456789"), kNone);
        EXPECT_EQ(LogGetCatID("12345678"), 1U);
        EXPECT_EQ(LogGetCatID("1"), kNone);
    });
}

TEST(Logging, TheLibraryLooksEachOfItsCategoriesUpOnce) {
    RunInChildProcess([] {
        // This first use finds logging off, and that answer is kept, so the same category stays
        // silent under the capture. TlFactory is first used while logging is on and gets its id.
        KOVRA_LOG(Interface, Error, "too early");
        const LogCapture log;
        KOVRA_LOG(Interface, Error, "still silent");
        KOVRA_LOG(TlFactory, Warning, "%s %d", "text", 7);
        EXPECT_THAT(log.Text(), AllOf(HasSubstr("WARNING kovra.base.TlFactory: text 7"), Not(HasSubstr("silent"))));
    });
}

TEST(Logging, AFileConfiguresAndAMissingOneChangesNothing) {
    const TempDir folder;
    const ScopedEnv variable("KOVRA_TEST_FOLDER", folder.Path().string());
    folder.Write("log.conf", "level = trace\nfile = " + (folder.Path() / "out.log").string());
    CLogging::DeInitializeLogging();

    CLogging::ConfigureLoggingFromFile("$(KOVRA_TEST_FOLDER)/log.conf");
    // The failed call must leave the configuration from the line above in force, as the next
    // message shows.
    EXPECT_THROWS_WITH(CLogging::ConfigureLoggingFromFile("$(KOVRA_TEST_FOLDER)/none"), RuntimeException,
                       "Failed to open file");
    CLogging("any").info("configured");
    // Shutting down before the read keeps the check independent of when the file is flushed.
    CLogging::DeInitializeLogging();
    EXPECT_THAT(ReadFile(folder.Path() / "out.log"), HasSubstr("configured"));
}

TEST(Logging, WritingMayOverlapDisabling) {
    const LogCapture log;
    const uint64_t category = LogGetCatID("kovra.test");
    // Results are not checked, since a write may meet either state; the point is that the overlap
    // does no harm. The thread is declared after the capture and so is joined before the capture
    // goes away. The loop below ends with 1999, which is odd and leaves logging on.
    const std::jthread writer([category] {
        for (int i = 0; i < 2000; ++i) {
            LogTrace(category, LogLevel_Info, "%d", i);
        }
    });
    for (int i = 0; i < 2000; ++i) {
        LogEnable(i % 2 != 0);
    }
}

}  // namespace
}  // namespace Kovra::Test
