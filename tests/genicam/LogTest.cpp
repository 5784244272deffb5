/*
 * Drives the logging interface through configuration texts and checks which messages reach a file
 * or standard error. The logging state is shared by the whole process, so the fixture shuts it
 * down after each of its tests, and Configure brings it back.
 */
#include <algorithm>
#include <cstdarg>
#include <cstdlib>
#include <thread>

#include "Fixtures.h"
#include "support/TempDir.h"

namespace Kovra::Test {
namespace {

using GenICam::CLog;
using GenICam::ILogger;
using testing::HasSubstr;
using testing::MatchesRegex;

// Passes its arguments on as a va_list, which is what LogVA takes.
KOVRA_PRINTF(3, 4) void Write(ILogger* logger, ILogger::Priority priority, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    logger->LogVA(priority, format, arguments);
    va_end(arguments);
}

void Configure(const std::string& text) {
    // GetLoggerFactory gives null after a ShutDown, so this call has to come first; its answer
    // does not matter.
    CLog::Exist("");
    CLog::GetLoggerFactory()->ConfigureFromString(text.c_str());
}

class Log : public testing::Test {
protected:
    // Runs before the members are destroyed, so logging ends while the folder still exists.
    ~Log() override { CLog::ShutDown(); }

    void ConfigureFile(const std::string& levels) { Configure(levels + "\nfile = " + m_file.string()); }

    TempDir m_folder;
    // The name contains " = ", so only the first equals sign of a configuration line may separate
    // key and value. It is built from m_folder, which must therefore be declared first.
    std::filesystem::path m_file = m_folder.Path() / "a = b.log";
};

TEST_F(Log, TheLongestMatchingNameGivesTheLevel) {
    Configure("# comment\r\n level = error\r\n\r\nlevel.a.b = 600\nlevel.a.b.c = off");
    // Names match by whole parts between dots: a.bc does not fall under a.b and keeps 300.
    const struct {
        const char* name;
        int level;
    } cases[] = {{"other", 300}, {"a", 300}, {"a.bc", 300}, {"a.b", 600}, {"a.b.x.y", 600}, {"a.b.c.d", 100}};
    for (const auto& row : cases) {
        // A lower number is more urgent. Level 600 lets 200 to 600 pass, and off, being 100, none
        // of them.
        for (int priority = 200; priority <= 800; priority += 100) {
            EXPECT_EQ(CLog::GetLogger(row.name)->IsEnabled(ILogger::Priority(priority)), priority <= row.level)
                << row.name << " at " << priority;
        }
    }
}

TEST_F(Log, LoggersAreSilentUntilConfiguredAndOutliveAShutDown) {
    EXPECT_FALSE(CLog::Exist("never.made"));
    ILogger* const logger = CLog::GetLogger("test");
    EXPECT_TRUE(CLog::Exist("test"));
    EXPECT_FALSE(logger->IsEnabled(ILogger::Priority_Critical));

    ConfigureFile("level = info");
    Write(logger, ILogger::Priority_Warning, "first %d", 1);
    // %n would store a count here if the message were formatted, so -1 shows that a suppressed one
    // is not.
    int formatted = -1;
    Write(logger, ILogger::Priority_Debug, "suppressed%n", &formatted);
    EXPECT_EQ(formatted, -1);
    EXPECT_THAT(ReadFile(m_file), MatchesRegex("[0-9-]{10}T[0-9:.]{12}Z WARNING test: first 1\n"));

    CLog::ShutDown();
    EXPECT_EQ(CLog::GetLoggerFactory(), nullptr);
    Write(logger, ILogger::Priority_Critical, "lost");
    ConfigureFile("level = info");
    Write(logger, ILogger::Priority_Info, "second");
    // The pattern must match the whole file: the first line survives the new configuration, and
    // the message written after ShutDown is absent.
    EXPECT_THAT(ReadFile(m_file), MatchesRegex("[^\n]*first 1\n[^\n]*second\n"));
}

TEST_F(Log, BadConfigurationChangesNothing) {
    ConfigureFile("level = info");
    // The line before each of these is valid and would silence the log if it were applied on its
    // own.
    for (const char* line : {"level = loud", "level = 900", "level", "levels = info", "file =", "colour = red"}) {
        EXPECT_THROWS_WITH(Configure(std::string("level = off\n") + line), InvalidArgumentException, "Line 2") << line;
    }
    EXPECT_THROWS_WITH(Configure("file = " + m_folder.Path().string()), RuntimeException, m_folder.Path().string());

    Write(CLog::GetLogger("test"), ILogger::Priority_Info, "still here");
    EXPECT_THAT(ReadFile(m_file), HasSubstr("still here"));
}

TEST_F(Log, NoLineIsLostOrTornWhileThreadsWriteAndReconfigure) {
    const auto work = [&] {
        for (int i = 0; i < 50; ++i) {
            ConfigureFile("level = info");
            Write(CLog::GetLogger("test"), ILogger::Priority_Info, "line");
        }
    };
    std::thread other(work);
    work();
    other.join();
    const std::string text = ReadFile(m_file);
    // Two threads write 50 lines each.
    EXPECT_EQ(std::ranges::count(text, '\n'), 100);
    EXPECT_THAT(text, MatchesRegex("([^ ]+ INFO test: line\n)+"));
}

TEST(LogAtExit, ReachesStandardErrorAfterStaticsMadeLaterAreGone) {
    const auto run = [] {
        // Exit handlers run in reverse order, so this one, registered before Configure, runs after
        // whatever Configure registers.
        std::atexit([] { Write(CLog::GetLogger("late"), ILogger::Priority_Error, "goodbye"); });
        Configure("level = error");
        std::exit(0);
    };
    EXPECT_EXIT(run(), testing::ExitedWithCode(0), "ERROR late: goodbye");
}

}  // namespace
}  // namespace Kovra::Test
