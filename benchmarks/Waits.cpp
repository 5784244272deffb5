/*
 * Times single operations on an event and round trips between two threads. Poll and Change repeat
 * one call on an event that no thread waits for. PingPong hands control to a partner thread and
 * back, and works with any default-constructible type that has Signal and Await.
 */
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <benchmark/benchmark.h>

#include <kovra/WaitObjects.h>

#include "Ratio.h"

namespace Kovra::Bench {
namespace {

void Poll(benchmark::State& state, bool signaled) {
    const WaitObjectEx event = WaitObjectEx::Create(signaled);
    for (auto _ : state) {
        benchmark::DoNotOptimize(event.Wait(0));
    }
}

void Change(benchmark::State& state, void (WaitObjectEx::*change)()) {
    WaitObjectEx event = WaitObjectEx::Create();
    for (auto _ : state) {
        (event.*change)();
    }
}

// The baseline: an auto-reset event of a mutex and a condition variable.
class ConditionEvent {
public:
    void Signal() {
        {
            const std::lock_guard lock(m_mutex);
            m_signaled = true;
        }
        m_changed.notify_one();
    }

    void Await() {
        std::unique_lock lock(m_mutex);
        // The predicate handles spurious wake-ups, and also a signal that came before the wait,
        // which would otherwise be lost.
        m_changed.wait(lock, [this] { return m_signaled; });
        m_signaled = false;
    }

private:
    std::mutex m_mutex;  // Guards m_signaled.
    std::condition_variable m_changed;
    bool m_signaled = false;
};

struct SingleEvent : AlertableWaitObject {
    void Await() const { Wait(WaitForever); }
};

// As the grab path waits: for a manual-reset event among others.
class EventInSet : public AlertableWaitObject {
public:
    EventInSet() : AlertableWaitObject(true) {
        for (int i = 0; i < 3; ++i) {
            m_set.Add(WaitObjectEx::Create());
        }
        // Nothing signals the three events added before, so it is this one that ends the wait.
        m_set.Add(*this);
    }

    void Await() {
        m_set.WaitForAny(WaitForever);
        // A manual-reset event stays signalled, so without this the next Await would return at
        // once. The reset swallows no later signal, because in PingPong each side signals again
        // only after the other has answered.
        Reset();
    }

private:
    WaitObjects m_set;
};

template <class Event>
void PingPong(benchmark::State& state) {
    Event ping;
    Event pong;
    std::atomic<bool> stop = false;
    // Declared last, so it is joined before the events and the flag that it refers to are
    // destroyed.
    const std::jthread partner([&] {
        for (ping.Await(); !stop; ping.Await()) {
            pong.Signal();
        }
    });
    for (auto _ : state) {
        ping.Signal();
        pong.Await();
    }
    // Must precede the signal: the partner checks the flag after waking. In the reverse order it
    // could still read false, answer, and wait forever, and the join would hang.
    stop = true;
    ping.Signal();
}

BENCHMARK_CAPTURE(Poll, clear, false)->Name("Event/WaitClear");
BENCHMARK_CAPTURE(Poll, signaled, true)->Name("Event/WaitSignaled");
BENCHMARK_CAPTURE(Change, signal, &WaitObjectEx::Signal)->Name("Event/Signal");
BENCHMARK_CAPTURE(Change, reset, &WaitObjectEx::Reset)->Name("Event/Reset");
// Real time is used because the main thread's CPU time would leave out its waiting for the
// partner.
BENCHMARK(PingPong<ConditionEvent>)->Name("PingPong/ConditionVariable")->UseRealTime();
BENCHMARK(PingPong<SingleEvent>)->Name("PingPong/Event")->UseRealTime();
BENCHMARK(PingPong<EventInSet>)->Name("PingPong/SetOfFour")->UseRealTime();

const Ratio kRatios[] = {
    {"Wait(0) on a clear event / mutex", "Event/WaitClear", "Mutex", 3},
    {"Wait(0) on a signalled event / mutex", "Event/WaitSignaled", "Mutex", 3},
    {"Signal without a waiter / mutex", "Event/Signal", "Mutex", 3},
    {"Reset / mutex", "Event/Reset", "Mutex", 3},
    {"Ping-pong over two events / over condition variables", "PingPong/Event", "PingPong/ConditionVariable", 1.25},
    {"Ping-pong over two sets of four / over condition variables", "PingPong/SetOfFour", "PingPong/ConditionVariable"},
};

}  // namespace
}  // namespace Kovra::Bench
