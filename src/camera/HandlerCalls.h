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
    /// Counts one call on this thread while it lasts. Begun before the handler is looked up, so that a registration
    /// that ends meanwhile is either seen ended by the call, or sees the call and waits for it.
    class Scope {
    public:
        explicit Scope(HandlerCalls& calls) noexcept;
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        friend class HandlerCalls;

        HandlerCalls& m_calls;
        // The call of this thread that this one is nested in, if any.
        const Scope* const m_outer;
    };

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
