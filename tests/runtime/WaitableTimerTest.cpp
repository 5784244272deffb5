/*
 * Checks when a waitable timer becomes signaled, how long it stays so, and how setting or
 * cancelling it affects threads that already wait. Lower bounds on elapsed time are checked with a
 * steady clock, while long periods stand for a timer that does not expire during the test.
 */
#include <gtest/gtest.h>

#include <kovra/WaitObjects.h>

#include "runtime/WaitableTimer.h"
#include "support/BlockedThread.h"
#include "support/Throws.h"

namespace Kovra::Test {
namespace {

using namespace std::chrono_literals;

constexpr unsigned int kOneHour = 3'600'000;

struct WaitableTimer : testing::Test {
    // Every test gets a timer of its own that has been created but not set.
    WaitableTimer() { timer.Create(); }
    CWaitableTimer timer;
};

TEST_F(WaitableTimer, FiresOnTimeAndStaysSignaledUntilSetAgain) {
    EXPECT_FALSE(timer.Wait(0));
    const auto start = std::chrono::steady_clock::now();
    timer.Set(30);
    EXPECT_TRUE(timer.Wait(WaitForever));
    EXPECT_GE(std::chrono::steady_clock::now() - start, 30ms);

    timer.Cancel();
    // Cancelling stops a pending expiry but does not take back one that has happened; only the
    // next Set clears the signal.
    EXPECT_TRUE(timer.Wait(0));
    timer.Set(WaitForever);
    EXPECT_FALSE(timer.Wait(5));
    timer.Set(0);
    EXPECT_TRUE(timer.Wait(0));
}

TEST_F(WaitableTimer, ACancelledTimerNeverFires) {
    const auto start = std::chrono::steady_clock::now();
    timer.Set(200);
    auto wait = StartAndLetBlock([&] { return timer.Wait(250); });
    timer.Cancel();
    // Read after Cancel has returned, so true proves that it came before the expiry at 200 ms. On
    // a slow machine the timer may rightly have fired, and the result of the wait then does not
    // count.
    const bool cancelledInTime = std::chrono::steady_clock::now() - start < 200ms;
    EXPECT_FALSE(wait.get() && cancelledInTime);
}

TEST_F(WaitableTimer, SettingReachesThreadsThatWaitAlready) {
    WaitObjectEx event = WaitObjectEx::Create();
    WaitObjects set;
    set.Add(event);
    set.Add(timer);
    timer.Set(kOneHour);
    unsigned int index = 0;
    auto any = StartAndLetBlock([&] { return set.WaitForAny(WaitForever, &index); });
    timer.Set(10);
    EXPECT_TRUE(any.get());
    EXPECT_EQ(index, 1U);

    // Setting clears the signal of the last expiry. The event stays signaled, so the timer alone
    // holds up the wait for all.
    timer.Set(kOneHour);
    event.Signal();
    auto all = StartAndLetBlock([&] { return set.WaitForAll(WaitForever); });
    timer.Set(10);
    EXPECT_TRUE(all.get());
}

TEST_F(WaitableTimer, AnExpiryReachesAWaiterEvenIfTheTimerIsSetAgainAtOnce) {
    auto wait = StartAndLetBlock([&] { return timer.Wait(WaitForever); });
    timer.Set(0);
    // The waiter may not have run since the expiry, and it must be released although the timer is
    // no longer signaled.
    timer.Set(kOneHour);
    EXPECT_TRUE(wait.get());
}

TEST_F(WaitableTimer, IsNoEventAndAnEventIsNoTimer) {
    EXPECT_THROWS_WITH(timer.Signal(), RuntimeException, "Win32 error 0x6 occurred");

    CWaitableTimer other;
    other.Cancel();
    EXPECT_THROWS_WITH(other.Set(1), RuntimeException, "Error 0x00000006 setting waitable timer 0xffffffff");
    // The cast selects the assignment of the base class, which puts an event's handle into the
    // timer object.
    static_cast<WaitObjectEx&>(other) = WaitObjectEx::Create();
    EXPECT_THROWS_WITH(other.Cancel(), RuntimeException, "Error 0x00000006 canceling waitable timer");
}

}  // namespace
}  // namespace Kovra::Test
