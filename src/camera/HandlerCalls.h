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
    /// The calls that one notification makes on this thread, one after the other. Known to the thread while it lasts,
    /// so that a handler that ends its own registration, or one of a call that it is nested in, is not waited for.
    class Notification {
    public:
        Notification() noexcept;
        ~Notification();
        Notification(const Notification&) = delete;
        Notification& operator=(const Notification&) = delete;

        /// Counts one call while it lasts. Begun before the handler is looked up, so that a registration that ends
        /// meanwhile is either seen ended by the call, or sees the call and waits for it.
        class Call {
        public:
            Call(Notification& notification, HandlerCalls& calls) noexcept
                : m_notification(notification), m_calls(calls) {
                m_calls.m_running.fetch_add(1);
                m_notification.m_current = &calls;
            }
            ~Call() {
                m_notification.m_current = nullptr;
                m_calls.m_running.fetch_sub(1);
                if (m_calls.m_waiters.load() > 0) {
                    m_calls.TellWaiters();
                }
            }
            Call(const Call&) = delete;
            Call& operator=(const Call&) = delete;

        private:
            Notification& m_notification;
            HandlerCalls& m_calls;
        };

    private:
        friend class HandlerCalls;

        // The registration whose handler is being called, if any.
        const HandlerCalls* m_current = nullptr;
        // The notification of this thread that this one is nested in, if any.
        const Notification* const m_outer;
    };

    /// Whether this thread is telling a handler of any camera something.
    static bool IsNotifyingOnThisThread() noexcept;

    /// Returns once no call runs on another thread. The calls of this thread, inside which it may be deregistering,
    /// are not waited for. Only once the registration has ended, so that no call begins meanwhile.
    void AwaitOtherThreads() const KOVRA_EXCLUDES(m_mutex);

private:
    int CountOnThisThread() const noexcept;
    void TellWaiters() KOVRA_EXCLUDES(m_mutex);

    std::atomic<int> m_running = 0;
    mutable std::atomic<int> m_waiters = 0;
    // Taken only by a thread that waits, and by a call that ends while one does, so that no wakeup is lost.
    mutable GenApi::Mutex m_mutex;
    mutable std::condition_variable m_callEnded;
};

}  // namespace Kovra
