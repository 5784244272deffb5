/*
 * Checks how the library's thread priorities map to Linux scheduling. Real-time levels 1 to 16
 * appear as priorities 16 to 31, so level 3 reads as 18, and the low priorities are nice levels
 * under ordinary scheduling. What a process may do depends on its rights and limits, so some tests
 * first probe for real-time permission and skip without it, and others give up rights in a child
 * process.
 */
#include <algorithm>
#include <future>
#include <sched.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>
#include <utility>

#include <gtest/gtest.h>

#include <kovra/ThreadPriority.h>

#include "support/ChildProcess.h"

namespace Kovra::Test {
namespace {

// Scheduling changes cannot always be undone, so each happens on a thread, or in a process, of its own.
template <class Body>
auto OnNewThread(Body body) {
    // The async policy forces a new thread; get() waits for it and passes on its result.
    return std::async(std::launch::async, body).get();
}

int Priority() { return GetRTThreadPriority(GetCurrentThreadHandle()); }

// Reads the priority back, so a refused change shows up as the old value.
int PriorityAfterSetting(int priority) {
    SetRTThreadPriority(GetCurrentThreadHandle(), priority);
    return Priority();
}

std::pair<int, int> Capabilities() {
    std::pair<int, int> range;
    GetRTThreadPriorityCapabilities(range.first, range.second);
    return range;
}

// The kernel may report the reset flag together with the policy; it is masked out so that the
// policy can be compared.
int Policy() { return sched_getscheduler(0) & ~SCHED_RESET_ON_FORK; }

bool ScheduleRealTime(int level) {
    const sched_param parameters{level};
    return sched_setscheduler(0, SCHED_FIFO, &parameters) == 0;
}

// Tries level 16, the highest these tests rely on, on a thread that ends at once, so the caller
// keeps its own policy.
bool MayUseRealTime() {
    return OnNewThread([] { return ScheduleRealTime(16); });
}

// False if the process may not have that limit.
bool BecomeOrdinaryUser(rlim_t realTimeLimit) {
    // The soft limit is 0 and only the hard one grants anything, so the library has to raise the
    // soft limit itself.
    const rlimit realTime{0, realTimeLimit};
    const rlimit nice{0, 0};
    // The limits come first, because raising a hard limit needs the rights that setuid gives away.
    // Changing the user also clears the dumpable flag, which restricts access to the process's
    // files under /proc, so it is set again.
    return setrlimit(RLIMIT_RTPRIO, &realTime) == 0 && setrlimit(RLIMIT_NICE, &nice) == 0 &&
           (geteuid() != 0 || (setuid(65534) == 0 && prctl(PR_SET_DUMPABLE, 1) == 0));
}

TEST(ThreadPriority, LowPrioritiesAreNiceLevelsOfTheOneThread) {
    const int before = Priority();
    OnNewThread([&] {
        EXPECT_EQ(GetCurrentThreadIdentifier(), gettid());
        // Counts down, since an ordinary user may raise a nice level but not lower it again.
        for (int priority = std::min(before - 1, 7); priority >= 1; --priority) {
            EXPECT_EQ(PriorityAfterSetting(priority), priority);
        }
        EXPECT_EQ(getpriority(PRIO_PROCESS, gettid()), 19);
    });
    EXPECT_EQ(Priority(), before);
}

TEST(ThreadPriority, BadArgumentsChangeNothing) {
    const int before = Priority();
    for (const int priority : {-1, 0, 32}) {
        EXPECT_EQ(PriorityAfterSetting(priority), before);
    }
    int notAThread = 0;
    // The id of a live process, but not of a thread in this one, so it must be refused.
    void* const anotherProcess = reinterpret_cast<void*>(intptr_t{getppid()});
    for (void* thread : {static_cast<void*>(nullptr), static_cast<void*>(&notAThread), anotherProcess}) {
        // Stops the test if the handle is accepted after all, before the next line could change a
        // foreign process.
        ASSERT_EQ(GetRTThreadPriority(thread), 0);
        SetRTThreadPriority(thread, 1);
    }
    EXPECT_EQ(Priority(), before);
}

TEST(ThreadPriority, RealTimeTakesEffectAndIsNotPassedOnToNewThreads) {
    if (!MayUseRealTime()) {
        GTEST_SKIP() << "this process may not use real-time scheduling";
    }
    OnNewThread([] {
        EXPECT_EQ(Capabilities(), std::pair(15, 31));
        EXPECT_EQ(Policy(), SCHED_OTHER);

        EXPECT_EQ(PriorityAfterSetting(25), 25);
        EXPECT_EQ(Policy(), SCHED_RR);
        EXPECT_EQ(Capabilities(), std::pair(15, 31));
        EXPECT_EQ(Priority(), 25);
        // A thread started by a real-time thread begins under ordinary scheduling.
        EXPECT_EQ(OnNewThread(Policy), SCHED_OTHER);

        EXPECT_EQ(PriorityAfterSetting(1), 1);
        EXPECT_EQ(Policy(), SCHED_OTHER);
    });
}

TEST(ThreadPriority, AProcessStartedInRealTimeIsOfferedNothingLower) {
    if (!MayUseRealTime()) {
        GTEST_SKIP() << "this process may not use real-time scheduling";
    }
    RunInChildProcess([] {
        ASSERT_TRUE(ScheduleRealTime(3));
        // Here the policy was set without the library, so the new thread inherits it: level 3
        // reads as 18.
        EXPECT_EQ(OnNewThread(Priority), 18);
        EXPECT_EQ(Capabilities(), std::pair(16, 31));
        PriorityAfterSetting(8);
    });
}

TEST(ThreadPriority, AnOrdinaryUserIsToldSoAndNothingFails) {
    RunInChildProcess([] {
        ASSERT_TRUE(BecomeOrdinaryUser(0));
        const int before = Priority();
        // With both limits at 0 neither real time nor a lower nice level can be had, so the range
        // shrinks to 15 and both requests leave the priority alone.
        EXPECT_EQ(Capabilities(), std::pair(15, 15));
        EXPECT_EQ(PriorityAfterSetting(15), before);
        EXPECT_EQ(PriorityAfterSetting(25), before);

        OnNewThread([] {
            EXPECT_EQ(PriorityAfterSetting(1), 1);
            const sched_param none{};
            // A thread without privileges cannot drop SCHED_RESET_ON_FORK once it is set, and this
            // call, which omits the flag, would then be refused. A mere change of nice level must
            // therefore not leave the flag behind.
            EXPECT_EQ(sched_setscheduler(0, SCHED_BATCH, &none), 0) << "the program has lost its own say";
        });
    });
}

// As a service manager starts it: under SCHED_FIFO, and without the right to choose another policy.
TEST(ThreadPriority, AnOrdinaryUserWhoWasGivenRealTimeMayStepDown) {
    if (!MayUseRealTime()) {
        GTEST_SKIP() << "this process may not use real-time scheduling";
    }
    RunInChildProcess([] {
        // Real time has to be taken before the rights are given up. With a limit of 0 the thread
        // may only keep or lower its level 10, hence the upper end of 25.
        ASSERT_TRUE(ScheduleRealTime(10) && BecomeOrdinaryUser(0));
        EXPECT_EQ(Capabilities(), std::pair(16, 25));
        EXPECT_EQ(PriorityAfterSetting(20), 20);
        EXPECT_LT(PriorityAfterSetting(15), 15);
    });
}

TEST(ThreadPriority, AnOrdinaryUserGetsWhatTheHardLimitGrants) {
    // In a container even root may be unable to raise a limit.
    rlimit limit{};
    getrlimit(RLIMIT_RTPRIO, &limit);
    limit.rlim_max = std::max<rlim_t>(limit.rlim_max, 5);
    if (setrlimit(RLIMIT_RTPRIO, &limit) != 0 || !MayUseRealTime()) {
        GTEST_SKIP() << "this process may not grant real-time scheduling";
    }
    RunInChildProcess([] {
        ASSERT_TRUE(BecomeOrdinaryUser(5));
        // A hard limit of 5 reaches priority 15 + 5 = 20.
        EXPECT_EQ(Capabilities(), std::pair(15, 20));
        EXPECT_EQ(OnNewThread([] { return PriorityAfterSetting(20); }), 20);
    });
}

}  // namespace
}  // namespace Kovra::Test
