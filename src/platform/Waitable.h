#pragma once

/// \file
/// The mechanism behind Waits.h.

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>

#include "platform/Futex.h"
#include "platform/StablePool.h"
#include "platform/Waits.h"

namespace Kovra::Platform {

/// Events and timers share one state, the moment from which they are signalled. That of an event is this or kNever.
inline constexpr Deadline kAlways{};

inline bool HasPassed(Deadline deadline) {
    return deadline == kAlways || (deadline != kNever && deadline <= Deadline::clock::now());
}

inline Deadline DeadlineIn(unsigned int milliseconds) {
    if (milliseconds == 0 || milliseconds == kNoTimeout) {
        return milliseconds == 0 ? kAlways : kNever;
    }
    return Deadline::clock::now() + std::chrono::milliseconds(milliseconds);
}

/// One wait in progress, on the stack of the thread that waits.
struct Waiter {
    // The states that a wait passes through. Any value below them is final: the index of what ended the wait.
    static constexpr uint32_t kLooking = kMaxWaitHandles;
    static constexpr uint32_t kAsleep = kLooking + 1;
    static constexpr uint32_t kMustLookAgain = kLooking + 2;

    static bool IsFinal(uint32_t value) { return value < kLooking; }

    /// Changes the state unless it is final, and returns what it was.
    uint32_t MoveTo(uint32_t next) {
        uint32_t previous = state.load();
        while (!IsFinal(previous) && !state.compare_exchange_weak(previous, next)) {
        }
        return previous;
    }

    const bool wantsAll;
    std::atomic<uint32_t> state = kLooking;
};

struct Waitable;

/// A waiter's place in the queue of one waitable, whose mutex guards it.
struct WaitLink {
    Waiter* waiter;
    uint32_t index;
    Waitable* waitable;
    WaitLink* previous;
    WaitLink* next;
};

/// An event or a timer. Processors fetch cache lines in pairs, and no two waitables are to share one.
struct alignas(128) Waitable : PoolItem {
    // Both are written with the mutex held, but may be read without it.
    std::atomic<Deadline> due{};
    std::atomic<WaitableKind> kind{};

    // Guards the members below, unchecked: LockedWaitable finds the waitable behind a handle, and a wait for all takes
    // several in the order of their addresses, neither of which the compiler can follow.
    std::mutex mutex;
    uint32_t handleCount = 0;
    WaitLink* firstLink = nullptr;
    WaitLink* lastLink = nullptr;

    Deadline Due() const { return due.load(std::memory_order_acquire); }
    void SetDue(Deadline deadline) { due.store(deadline, std::memory_order_release); }
    WaitableKind Kind() const { return kind.load(std::memory_order_acquire); }

    /// What satisfying a wait does to it.
    void Consume() {
        if (Kind() == WaitableKind::AutoResetEvent) {
            SetDue(kNever);
        }
    }
};

/// Access to a waitable, with its mutex held. Sleepers are woken only when that has been released, for they need it.
class LockedWaitable {
public:
    /// Tests as false if the handle is not open.
    explicit LockedWaitable(void* handle);

    /// For a waitable that a link keeps alive.
    explicit LockedWaitable(Waitable& waitable);

    /// Recycles the waitable if its last handle or link has gone.
    ~LockedWaitable();

    LockedWaitable(const LockedWaitable&) = delete;
    LockedWaitable& operator=(const LockedWaitable&) = delete;

    explicit operator bool() const { return m_waitable != nullptr; }
    Waitable& operator*() const { return *m_waitable; }
    Waitable* operator->() const { return m_waitable; }

    void Enqueue(WaitLink& link, Waiter& waiter, uint32_t index);
    void Dequeue(const WaitLink& link);

    /// Moves a waiter to another state and has it woken. False if its wait has ended already.
    bool Notify(Waiter& waiter, uint32_t state);

private:
    Waitable* m_waitable = nullptr;
    size_t m_sleeperCount = 0;
    std::array<const std::atomic<uint32_t>*, 16> m_sleepers;
};

/// What a look without the lock finds behind a handle. The lock is needed to consume a signal, and to be sure that a
/// timer was not set or stopped before the clock was read.
enum class Glance { InvalidHandle, NotSignaled, StaysSignaled, NeedsLock };
Glance GlanceAt(void* handle);

}  // namespace Kovra::Platform
