#pragma once

#include <atomic>
#include <condition_variable>

#include <genicam/LockRules.h>
#include <genicam/Mutex.h>

namespace Kovra {

/// The calls of one registration's handler that are running, on whichever threads, so that the end of the
/// registration can wait for them before its handler may be deleted. Counting a call costs two atomic changes; only
/// a thread that waits takes a lock.
class HandlerCalls {
public:
    /// While it lasts, this thread is telling handlers something, and must wait for no other thread's handler: that
    /// one may be waiting for this thread, as a handler that deregisters itself or one that it is nested in would.
    class Notification {
    public:
        Notification() noexcept;
        ~Notification();
        Notification(const Notification&) = delete;
        Notification& operator=(const Notification&) = delete;
    };

    /// Counts one call while it lasts. Begun before the handler is looked up, so that a registration that ends
    /// meanwhile is either seen ended by the call, or sees the call and waits for it.
    class Call {
    public:
        explicit Call(HandlerCalls& calls) noexcept : m_calls(calls) { m_calls.m_running.fetch_add(1); }
        ~Call() {
            m_calls.m_running.fetch_sub(1);
            if (m_calls.m_waiters.load() > 0) {
                m_calls.TellWaiters();
            }
        }
        Call(const Call&) = delete;
        Call& operator=(const Call&) = delete;

    private:
        HandlerCalls& m_calls;
    };

    /// Whether this thread is telling a handler of any camera something.
    static bool IsNotifyingOnThisThread() noexcept;

    /// Returns once no call runs. Only once the registration has ended, so that no call begins meanwhile, and never
    /// inside a Notification, whose calls it would wait for.
    void AwaitCalls() const KOVRA_EXCLUDES(m_mutex);

private:
    void TellWaiters() KOVRA_EXCLUDES(m_mutex);

    std::atomic<int> m_running = 0;
    mutable std::atomic<int> m_waiters = 0;
    // Taken only by a thread that waits, and by a call that ends while one does, so that no wakeup is lost.
    mutable GenApi::Mutex m_mutex;
    mutable std::condition_variable m_callEnded;
};

}  // namespace Kovra
