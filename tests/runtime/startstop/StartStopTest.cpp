#include <dlfcn.h>
#include <memory>

#include <gmock/gmock.h>

#include <kovra/KovraBase.h>
#include <kovra/KovraSettings.h>
#include <kovra/Logging.h>
#include <kovra/TlFactory.h>

#include "support/AllocationCounter.h"
#include "support/ChildProcess.h"
#include "support/LogCapture.h"
#include "support/ScopedEnv.h"
#include "support/Throws.h"

namespace Kovra::Test {
namespace {

using testing::HasSubstr;
using testing::Not;

bool HasFactory() {
    return !ThrowsWith<RuntimeException>(CTlFactory::GetInstance,
                                         "TLFactory not instanciated, you must call KovraInitialize()");
}

bool IsLoggingUp() { return GenICam::CLog::GetLoggerFactory() != nullptr; }
bool AreCategoriesEnabled() { return dvlog::LogGetCatID("kovra.test") != UINT64_MAX; }

void StartAndStop() { const KovraAutoInitTerm kovra(false); }

/// Loads a stand-in for the GUI library, whose shut-down function calls \p terminate.
auto LoadGui(const std::string& name, const std::function<int()>& terminate) {
    std::unique_ptr<void, int (*)(void*)> gui(dlopen((KOVRA_TEST_GUI_FOLDER "/" + name + ".dll").c_str(), RTLD_NOW),
                                              dlclose);
    if (!gui) {
        throw std::runtime_error(dlerror());
    }
    reinterpret_cast<void (*)(const std::function<int()>*)>(dlsym(gui.get(), "ConnectGui"))(&terminate);
    return gui;
}

class StartStop : public testing::Test {
protected:
    /// Leaves the flags clear and logging down.
    void TearDown() override {
        ClearInternalFlags(~0L);
        const KovraAutoInitTerm kovra(true);
    }
};

TEST_F(StartStop, OnlyTheLastTerminationStops) {
    const LogCapture log;
    EXPECT_FALSE(HasFactory());
    KovraInitialize();
    CKovraSettings::SetSetting("name", "value");
    gcstring value;

    KovraInitialize();
    KovraTerminate();
    EXPECT_TRUE(HasFactory() && CKovraSettings::GetSetting("name", value));
    EXPECT_THAT(log.Text(), Not(HasSubstr("Terminated Kovra.")));

    KovraTerminate();
    EXPECT_FALSE(HasFactory() || CKovraSettings::GetSetting("name", value));
    EXPECT_THAT(log.Text(), HasSubstr("Terminated Kovra. processID = " + std::to_string(getpid()) + "; threadID = "));
}

TEST_F(StartStop, ATerminationTooManyIsLoggedAndNotCounted) {
    const LogCapture log;
    KovraTerminate();
    EXPECT_THAT(log.Text(), HasSubstr("KovraTerminate called after kovra has already terminated"));
    const KovraAutoInitTerm kovra;
    EXPECT_TRUE(HasFactory());
}

TEST_F(StartStop, LoggingIsShutDownOnlyWhenAsked) {
    StartAndStop();
    EXPECT_TRUE(IsLoggingUp() && AreCategoriesEnabled());
    { const KovraAutoInitTerm kovra; }
    EXPECT_FALSE(IsLoggingUp() || AreCategoriesEnabled());
    const KovraAutoInitTerm kovra;
    EXPECT_TRUE(IsLoggingUp() && AreCategoriesEnabled());
}

TEST_F(StartStop, AFlagFromTheEnvironmentLeavesLoggingToTheProgram) {
    const ScopedEnv flags("KOVRA_INTERNAL_FLAGS", " 2 and more");
    KovraInitialize();
    EXPECT_FALSE(IsLoggingUp());
    CLogging::InitializeLogging();
    KovraTerminate(true);
    EXPECT_TRUE(IsLoggingUp() && AreCategoriesEnabled());
}

TEST_F(StartStop, AFailedAllocationNeverEscapesAndTheNextStartRecovers) {
    const ScopedEnv filter("KOVRA_DEVICE_FILTER", "SerialNumber=1");
    size_t failedStarts = 0;
    for (size_t ordinal = 1;; ++ordinal) {
        const LogCapture log;
        const bool allocationFailed = RunWithFailingAllocation(ordinal, KovraInitialize);
        if (!HasFactory()) {
            ++failedStarts;
            ASSERT_THAT(log.Text(), HasSubstr("Exception during initialisation in KovraInitialize()!"));
            StartAndStop();
            ASSERT_FALSE(HasFactory()) << "a nested start tries nothing";
        }
        KovraTerminate(false);
        if (!allocationFailed) {
            break;
        }
    }
    EXPECT_GT(failedStarts, 0U);
    const KovraAutoInitTerm kovra;
    EXPECT_TRUE(HasFactory());
}

TEST_F(StartStop, ATerminationTooManyNeedsNoMemory) {
    // A new process, in which the logger has yet to be made.
    RunInChildProcess([] {
        CLogging::InitializeLogging();
        EXPECT_TRUE(RunWithFailingAllocation(1, [] { KovraTerminate(); }));
    });
}

TEST_F(StartStop, TheGuiIsShutDownUntilItReportsSuccess) {
    testing::MockFunction<int()> terminate;
    const std::function<int()> forward = terminate.AsStdFunction();
    const auto gui = LoadGui("FakeGui", forward);
    EXPECT_CALL(terminate, Call).Times(0);
    StartAndStop();

    EXPECT_CALL(terminate, Call).WillOnce([] { return HasFactory() ? 0 : -1; }).WillOnce(testing::Return(1));
    AddInternalFlags(InternalFlag_GuiInUse);
    for (int i = 0; i < 3; ++i) {
        StartAndStop();
    }
}

TEST_F(StartStop, AMissingGuiOrFunctionIsOnlyAWarning) {
    const LogCapture log;
    AddInternalFlags(InternalFlag_GuiInUse);
    StartAndStop();
    EXPECT_THAT(log.Text(), HasSubstr("Could not load 'KovraGui_v12.dll': "));
    EXPECT_FALSE(HasFactory());

    const std::function<int()> unused;
    const auto gui = LoadGui("IncompleteGui", unused);
    StartAndStop();
    EXPECT_THAT(log.Text(), HasSubstr("Could not find symbol in 'KovraGui_v12.dll': "));
    EXPECT_FALSE(HasFactory());
}

TEST_F(StartStop, AStopThatAnExceptionCutsShortDoesNotSpoilTheNextStart) {
    const LogCapture log;
    const std::function<int()> terminate = []() -> int { throw 1; };
    const auto gui = LoadGui("FakeGui", terminate);
    {
        const ScopedEnv filter("KOVRA_DEVICE_FILTER", "SerialNumber=1");
        AddInternalFlags(InternalFlag_GuiInUse);
        StartAndStop();
        ClearInternalFlags(InternalFlag_GuiInUse);
    }
    EXPECT_THAT(log.Text(), Not(HasSubstr("Terminated Kovra.")));

    const KovraAutoInitTerm kovra;
    EXPECT_TRUE(HasFactory());
    EXPECT_EQ(GetGlobalDeviceFilterInstance(), nullptr);
}

TEST(UnloadCheck, ReportsAMissingTermination) {
    EXPECT_EXIT((KovraInitialize(), std::exit(0)), testing::ExitedWithCode(0),
                testing::Eq("Kovra library initialization reference count is not zero, a call to KovraTerminate() is "
                            "missing.\n"));
    EXPECT_EXIT((StartAndStop(), std::exit(0)), testing::ExitedWithCode(0), testing::Eq(""));
}

}  // namespace
}  // namespace Kovra::Test
