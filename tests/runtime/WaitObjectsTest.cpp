/*
 * Checks sets of wait objects: their limits, which object a wait reports, and which signals it
 * consumes. SetOf builds a set whose indices follow its arguments, and IndexOfAny folds the result
 * and the index of a wait into one number. Auto-reset events make consumption visible, since a
 * signal that was taken fails the next poll. Later tests change a set during a wait, count
 * allocations and let threads compete for shared events.
 */
#include <array>
#include <vector>

#include <gtest/gtest.h>

#include <kovra/Types.h>
#include <kovra/WaitObjects.h>

#include "support/AllocationCounter.h"
#include "support/BlockedThread.h"
#include "support/Throws.h"

namespace Kovra::Test {
namespace {

// The fold adds from left to right, so an argument's position is its index in the set.
template <class... Objects>
WaitObjects SetOf(const Objects&... objects) {
    WaitObjects set;
    (set.Add(objects), ...);
    return set;
}

// -1 for a time-out.
int IndexOfAny(const WaitObjects& set, unsigned int timeoutMs) {
    unsigned int index = 0;
    return set.WaitForAny(timeoutMs, &index) ? static_cast<int>(index) : -1;
}

TEST(WaitObjects, HoldsUpTo64ValidObjects) {
    WaitObjects set;
    EXPECT_THROWS_WITH(set.Add(WaitObject()), RuntimeException, "WaitObject is not valid");
    // The address of the set is no event, but it passes the check for validity, so the failure
    // comes from duplicating the handle.
    EXPECT_THROWS_WITH(set.Add(WaitObject(&set, false)), RuntimeException, "Failed to duplicate :0x6");
    // Waiting on an empty set is an error and not a time-out.
    EXPECT_THROWS_WITH(set.WaitForAny(0), RuntimeException, "Win32 error 0x57 occurred");
    EXPECT_THROWS_WITH(set.WaitForAll(0), RuntimeException, "Win32 error 0x57 occurred");

    std::array<AlertableWaitObject, 64> events;
    for (unsigned int i = 0; i < events.size(); ++i) {
        EXPECT_EQ(set.Add(events[i]), i);
    }
    EXPECT_THROWS_WITH(set.Add(events[0]), RuntimeException, "Exceeding maximum number of waitobjects (64)");

    auto wait = StartAndLetBlock([&] { return IndexOfAny(set, WaitForever); });
    // Signals only the last place, to show that the highest index is watched and reported.
    events[63].Signal();
    EXPECT_EQ(wait.get(), 63);
    // The wait above consumed the signal of the last event, so that one needs a new signal too
    // before all 64 are set.
    for (auto& event : events) {
        event.Signal();
    }
    EXPECT_TRUE(set.WaitForAll(0));
}

TEST(WaitObjects, AnyReportsTheLowestIndexAndConsumesOnlyThat) {
    const AlertableWaitObject clear;
    const AlertableWaitObject first(false, true);
    const AlertableWaitObject second(false, true);
    WaitObjectEx manual = WaitObjectEx::Create(true);
    const WaitObjects set = SetOf(clear, first, manual, second);

    // Index 1 is taken and cleared, so the next wait reports the manual event at 2, which stays
    // signaled. Once that is reset, the wait after it finds the signal of index 3 untouched, and
    // the last one finds nothing.
    EXPECT_EQ(IndexOfAny(set, 0), 1);
    EXPECT_EQ(IndexOfAny(set, WaitForever), 2);
    manual.Reset();
    EXPECT_EQ(set.WaitForAnyEx(0, true), WaitExResult_Signaled);
    EXPECT_EQ(IndexOfAny(set, 5), -1);
}

TEST(WaitObjects, AnEndedWaitTakesNoSecondSignal) {
    AlertableWaitObject first;
    AlertableWaitObject second;
    auto wait = StartAndLetBlock([set = SetOf(first, second)] { return IndexOfAny(set, WaitForever); });
    first.Signal();
    // May come before the released thread has run again. The wait was already satisfied by the
    // first event, so this signal must remain for the poll below.
    second.Signal();
    EXPECT_EQ(wait.get(), 0);
    EXPECT_TRUE(second.Wait(0));
}

TEST(WaitObjects, AllConsumesEverySignalOrNone) {
    AlertableWaitObject first(false, true);
    AlertableWaitObject second;
    // The first event is listed twice, and one signal has to serve both places.
    const WaitObjects set = SetOf(first, second, first);
    EXPECT_EQ(set.WaitForAllEx(5, false), WaitExResult_Timeout);

    auto wait = StartAndLetBlock([&] { return set.WaitForAll(WaitForever); });
    // Neither the timed-out wait nor the one now blocked may have taken this signal while the
    // second event was missing.
    EXPECT_TRUE(first.Wait(0));
    second.Signal();
    // Each event has now been signaled once, but not at the same time, so the blocked wait must
    // still be waiting.
    EXPECT_TRUE(second.Wait(0));
    first.Signal();
    second.Signal();
    EXPECT_TRUE(wait.get());
    EXPECT_EQ(IndexOfAny(set, 0), -1);
}

TEST(WaitObjects, AWaitKeepsTheObjectsThatItBeganWith) {
    WaitObjectEx event = WaitObjectEx::Create();
    WaitObjects set = SetOf(WaitObjectEx::Create(), event);
    auto wait = StartAndLetBlock([&] { return IndexOfAny(set, WaitForever); });
    // The new content holds a signaled event at index 0. A wait that looked at it would return 0,
    // while the original content gives 1.
    set.RemoveAll();
    set.Add(WaitObjectEx::Create(true));
    event.Signal();
    EXPECT_EQ(wait.get(), 1);
}

TEST(WaitObjects, ReplacingTheContentNeverFailsAWaitThatIsJustBeginning) {
    const WaitObjects source = SetOf(WaitObjectEx::Create(), WaitObjectEx::Create(true));
    WaitObjects set = source;
    const std::jthread replacer([&](const std::stop_token& stop) {
        while (!stop.stop_requested()) {
            // The content is equal each time, so the result must stay 1. A wait that caught the
            // set empty in between would throw instead.
            set = source;
        }
    });
    for (int round = 0; round < 20000; ++round) {
        ASSERT_EQ(IndexOfAny(set, 0), 1);
    }
}

TEST(WaitObjects, CopiesAreIndependent) {
    WaitObjects original = SetOf(WaitObjectEx::Create());
    WaitObjects copy = original;
    copy.Add(WaitObjectEx::Create(true));
    original.Add(WaitObjectEx::Create());
    EXPECT_EQ(IndexOfAny(original, 0), -1);
    original.RemoveAll();
    EXPECT_EQ(IndexOfAny(copy, 0), 1);
}

TEST(WaitObjects, WaitsAllocateNothing) {
    AlertableWaitObject event;
    const WaitObjects set = SetOf(event, WaitObjectEx::Create());
    // Counting starts after the set is built, so only the waits are measured, both those that time
    // out and those that succeed.
    const AllocationCounter allocations;
    set.WaitForAny(1);
    set.WaitForAll(1);
    event.Signal();
    set.WaitForAny(WaitForever);
    event.Wait(1);
    EXPECT_EQ(allocations.Count(), 0U);
}

// Each event is the token for one plain counter. A lost signal hangs the test, a doubled one is a data race.
TEST(WaitObjects, NoSignalIsLostOrDoubledAmongCompetingWaitsOfAllKinds) {
    constexpr int kThreads = 6;
    constexpr int kRounds = 500;
    std::vector<AlertableWaitObject> tokens = {AlertableWaitObject(false, true), AlertableWaitObject(false, true),
                                               AlertableWaitObject(false, true)};
    std::array<int, 3> counters{};
    const auto use = [&](size_t token) {
        // Runs only while this thread holds the token, between the wait that consumed its signal
        // and the Signal that passes it on. That alone protects the plain counter.
        ++counters[token];
        std::this_thread::yield();
        tokens[token].Signal();
    };
    const auto compete = [&](size_t self) {
        // Gives the six threads every ordered pair of the three tokens: {0,1}, {1,2}, {2,0},
        // {0,2}, {1,0} and {2,1}. Opposite orders would deadlock if WaitForAll took its objects
        // one at a time.
        const std::array<size_t, 2> mine = {self % 3, (self + 1 + self / 3) % 3};
        const WaitObjects set = SetOf(tokens[mine[0]], tokens[mine[1]]);
        for (int round = 0; round < kRounds; ++round) {
            set.WaitForAll(WaitForever);
            use(mine[0]);
            use(mine[1]);
            unsigned int index = 0;
            // Even rounds block and odd rounds poll, so both ways of waiting compete for the same
            // signals.
            while (!set.WaitForAny(round % 2 == 0 ? WaitForever : 0, &index)) {
                std::this_thread::yield();
            }
            use(mine[index]);
        }
    };
    {
        // The inner scope joins all threads before the counters are read.
        std::vector<std::jthread> threads;
        for (size_t i = 0; i < kThreads; ++i) {
            threads.emplace_back(compete, i);
        }
    }
    // Each round uses both tokens once and then one of them again, which makes 3 * 6 * 500 = 9000.
    EXPECT_EQ(counters[0] + counters[1] + counters[2], 3 * kThreads * kRounds);
}

}  // namespace
}  // namespace Kovra::Test
