/*
 * Checks single events and the inverse semaphore, mostly by polling with a time-out of 0 or by
 * blocking helper threads and reading their results from futures. A poll reads a manual-reset
 * event without changing it, but on an auto-reset event it also consumes the signal, so the order
 * of the polls matters. Several tests destroy an object while another thread is still inside a
 * call on it. The test of static destruction runs in a child process, where the exit status
 * carries the verdict.
 */
#include <ctime>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include <kovra/InverseSemaphore.h>
#include <kovra/KovraBase.h>
#include <kovra/Utilities.h>
#include <kovra/WaitObjects.h>

#include "support/BlockedThread.h"
#include "support/ChildProcess.h"
#include "support/Throws.h"

namespace Kovra::Test {
namespace {

using namespace std::chrono_literals;

TEST(WaitObject, ManualResetEventStaysSignaledAndAutoResetEventSatisfiesOneWait) {
    WaitObjectEx manual = WaitObjectEx::Create();
    EXPECT_EQ(manual.WaitEx(0, true), WaitExResult_Timeout);
    manual.Signal();
    EXPECT_TRUE(manual.Wait(0));
    EXPECT_EQ(manual.WaitEx(WaitForever, false), WaitExResult_Signaled);
    manual.Reset();
    EXPECT_FALSE(manual.Wait(0));
    // Created signaled, so the poll succeeds without any call of Signal.
    EXPECT_TRUE(WaitObjectEx::Create(true).Wait(0));

    AlertableWaitObject automatic;
    automatic.Signal();
    // Signals are not counted: the second finds the event already signaled and adds nothing, so of
    // the two polls below only the first succeeds.
    automatic.Signal();
    EXPECT_TRUE(automatic.Wait(0));
    EXPECT_FALSE(automatic.Wait(0));
}

TEST(WaitObject, CopiesOwnTheirHandlesAndShareTheEvent) {
    auto first = std::make_unique<WaitObjectEx>(WaitObjectEx::Create());
    WaitObjectEx copy = *first;
    WaitObject assigned = WaitObjectEx::Create(true);
    assigned = *first;
    // Each copy has a handle value of its own, which is why closing the first handle below leaves
    // the others usable.
    EXPECT_NE(static_cast<void*>(copy), static_cast<void*>(*first));

    first.reset();
    // The object began with a signaled event, so a time-out here shows that the assignment really
    // exchanged the event.
    EXPECT_FALSE(assigned.Wait(0));
    copy.Signal();
    EXPECT_TRUE(assigned.Wait(0));
    EXPECT_TRUE(AlertableWaitObject(assigned).Wait(0));

    assigned = WaitObject();
    EXPECT_FALSE(assigned.IsValid());
}

TEST(WaitObject, BadHandlesAreReportedAndNeverReachAnotherEvent) {
    // The temporary is destroyed at the end of this statement and leaves only the value of a
    // closed handle. The successor is made right after it, so a handle value that was handed out
    // again would lead to the successor.
    void* const stale = WaitObjectEx::Create();
    const WaitObjectEx successor = WaitObjectEx::Create();
    int notAnEvent = 0;

    for (void* handle : {stale, static_cast<void*>(&notAnEvent), reinterpret_cast<void*>(1)}) {
        // With false the object takes the handle as it is, so construction succeeds and the calls
        // below fail. With true, as in the WaitObject further down, the duplication already fails
        // in the constructor.
        WaitObjectEx bad(handle, false);
        EXPECT_THROWS_WITH(bad.Wait(0), RuntimeException, "Win32 error 0x6 occurred");
        EXPECT_THROWS_WITH(bad.Signal(), RuntimeException, "Win32 error 0x6 occurred");
        EXPECT_THROWS_WITH(bad.Reset(), RuntimeException, "Win32 error 0x6 occurred");
        EXPECT_THROWS_WITH(WaitObject(handle, true), RuntimeException, "Failed to duplicate :0x6");
        // The assignment has to close the old handle, which fails; the object must then still hold
        // that handle and not the successor's.
        EXPECT_THROWS_WITH(bad = successor, RuntimeException, "Error 0x00000006 closing wait object handle");
        EXPECT_EQ(static_cast<void*>(bad), handle);
    }
    // Had one of the Signal calls above reached this event, the poll would succeed.
    EXPECT_FALSE(successor.Wait(0));
    EXPECT_FALSE(WaitObject(nullptr).IsValid());
    // Even an endless time-out must end in an exception here and not block.
    EXPECT_THROWS_WITH(WaitObject().Wait(WaitForever), RuntimeException, "Win32 error 0x6 occurred");
}

TEST(WaitObject, TimeoutIsNeverShortAndCostsNoProcessorTime) {
    const WaitObjectEx event = WaitObjectEx::Create();
    const auto start = std::chrono::steady_clock::now();
    const std::clock_t processorStart = std::clock();
    EXPECT_FALSE(event.Wait(200));
    WaitObject::Sleep(20);
    // The two waits last 220 ms together, so a busy loop would use far more than the 100 ms of
    // processor time allowed here.
    EXPECT_LT(std::clock() - processorStart, CLOCKS_PER_SEC / 10);
    EXPECT_GE(std::chrono::steady_clock::now() - start, 220ms);
}

TEST(WaitObject, ASignalThatIsResetAtOnceStillReleasesEveryWaiter) {
    WaitObjectEx event = WaitObjectEx::Create();
    std::vector<std::future<bool>> waits(20);
    for (auto& wait : waits) {
        wait = StartAndLetBlock([&] { return event.Wait(WaitForever); });
    }
    event.Signal();
    // The waiters may not have run yet when the event is cleared. One that looked at the state
    // again after waking would block for good, and its get below would hang.
    event.Reset();
    for (auto& wait : waits) {
        EXPECT_TRUE(wait.get());
    }
}

TEST(WaitObject, EachSignalOfAnAutoResetEventReleasesTheOldestWaiter) {
    AlertableWaitObject event;
    std::future<bool> waits[3];
    for (auto& wait : waits) {
        // The order of the array is the order of waiting only if each thread blocks before the
        // next one starts.
        wait = StartAndLetBlock([&] { return event.Wait(WaitForever); });
    }
    event.Signal();
    event.Signal();
    EXPECT_TRUE(waits[0].get() && waits[1].get());
    // Two signals release two waiters, so the third future must not be ready yet.
    EXPECT_EQ(waits[2].wait_for(0s), std::future_status::timeout);
    event.Signal();
    EXPECT_TRUE(waits[2].get());
    EXPECT_FALSE(event.Wait(0));
}

TEST(WaitObject, AWaitKeepsItsEventWhenTheLastHandleIsClosed) {
    auto event = std::make_unique<WaitObjectEx>(WaitObjectEx::Create());
    // The raw handle is captured by value and wrapped without duplication, so no second handle
    // keeps the event alive once the owner is reset.
    auto wait = StartAndLetBlock([handle = static_cast<void*>(*event)] { return WaitObject(handle, false).Wait(300); });
    event.reset();
    // It would take the first one's place, had that been given up.
    WaitObjectEx::Create().Signal();
    EXPECT_FALSE(wait.get());
}

// The plain variable lets the thread sanitizer check the ordering; the polling rounds race with the end of Signal.
TEST(WaitObject, TheWaiterSeesWhatPrecededTheSignalAndMayDestroyTheEventAtOnce) {
    for (int round = 1; round <= 400; ++round) {
        // The first argument changes with every round and the manner of waiting with every second
        // one, so four rounds cover each combination: round 1 polls with false, 2 blocks with
        // true, 3 blocks with false and 4 polls with true.
        auto event = std::make_unique<AlertableWaitObject>(round % 2 == 0, false);
        int message = 0;
        const std::jthread signaller([&message, round, target = event.get()] {
            message = round;
            target->Signal();
        });
        while (!event->Wait(round % 4 < 2 ? 0 : WaitForever)) {
            std::this_thread::yield();
        }
        // The signaller is joined only at the end of the round, so it may still be inside Signal
        // while the event goes away.
        event.reset();
        ASSERT_EQ(message, round);
    }
}

TEST(WaitObject, ThousandsOfEventsStayApart) {
    std::vector<AlertableWaitObject> events(3000);
    for (size_t i = 0; i < events.size(); i += 3) {
        events[i].Signal();
    }
    for (size_t i = 0; i < events.size(); ++i) {
        ASSERT_EQ(events[i].Wait(0), i % 3 == 0) << i;
    }
}

TEST(WaitObject, ServesAClientsStaticDestructor) {
    struct Client {
        // Runs while the child process exits, after the test body is over, so a failure can be
        // told only through the exit status.
        ~Client() {
            KovraTerminate();
            WaitObjectEx copy = event;
            copy.Signal();
            // The signal was given through a copy, yet the set must see it, and the folder path
            // must still read as it did before termination.
            if (!set.WaitForAny(0) || folder != std::string(getKovraFolderPath(FolderType_Base))) {
                std::_Exit(EXIT_FAILURE);
            }
        }
        WaitObjectEx event;
        WaitObjects set;
        std::string folder;
    };
    RunInChildProcess([] {
        // Made before the library's first use, and so destroyed after anything that this might make.
        static Client client;
        KovraInitialize();
        client.event = WaitObjectEx::Create();
        client.set.Add(client.event);
        client.folder = getKovraFolderPath(FolderType_Base);
    });
}

TEST(InverseSemaphore, IsClearExactlyWithoutUsersAndRefusesToLeaveItsRange) {
    CInverseSemaphore semaphore(2);
    EXPECT_TRUE(semaphore.WaitForClearance(0));
    EXPECT_THROWS_WITH(semaphore.Decrement(), LogicalErrorException, "Decrementing although UseCount already zero");

    EXPECT_EQ(semaphore.Increment(), 1U);
    EXPECT_EQ(semaphore.Increment(), 2U);
    // The refused calls must leave the count alone, which the check for 2 below confirms.
    EXPECT_THROWS_WITH(semaphore.Increment(), LogicalErrorException, "Incrementing UseCount beyond specified max2.");
    EXPECT_THROWS_WITH(semaphore.ReInitialize(5), LogicalErrorException, "ReInitializing although in use.");
    EXPECT_EQ(semaphore.UseCount(), 2U);

    EXPECT_EQ(semaphore.Decrement(), 1U);
    EXPECT_FALSE(semaphore.WaitForClearance(0));
    EXPECT_EQ(semaphore.Decrement(), 0U);
    // Allowed again because the count is back at 0. With a maximum of 0 even the first Increment
    // is out of range.
    semaphore.ReInitialize(0);
    EXPECT_THROWS_WITH(semaphore.Increment(), LogicalErrorException, "max0.");
    EXPECT_TRUE(semaphore.WaitForClearance(0));
}

TEST(InverseSemaphore, MayBeDestroyedAsSoonAsTheLastUserHasLeft) {
    for (int round = 0; round < 200; ++round) {
        auto semaphore = std::make_unique<CInverseSemaphore>();
        // Must precede the thread; otherwise the semaphore could be clear before its user has even
        // begun.
        semaphore->Increment();
        const std::jthread user([target = semaphore.get()] { target->Decrement(); });
        ASSERT_TRUE(semaphore->WaitForClearance(WaitForever));
        // The user thread may still be returning from Decrement, as it is joined only at the end
        // of the round.
        semaphore.reset();
    }
}

}  // namespace
}  // namespace Kovra::Test
