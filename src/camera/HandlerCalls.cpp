// The running calls of a handler, and waiting for them.

#include "camera/HandlerCalls.h"

namespace Kovra {
namespace {

// How deeply notifications nest on this thread.
// The library is loaded with the program, so the count can lie in the thread's first block of thread-local data, which
// spares each change a call that finds it.
[[gnu::tls_model("initial-exec")]] thread_local int t_notifications = 0;

}  // namespace

HandlerCalls::Notification::Notification() noexcept { ++t_notifications; }

HandlerCalls::Notification::~Notification() { --t_notifications; }

bool HandlerCalls::IsNotifyingOnThisThread() noexcept { return t_notifications > 0; }

void HandlerCalls::TellWaiters() {
    // Under the mutex: a waiter has either not yet read the count, or already sleeps.
    const GenApi::MutexLock lock(m_mutex);
    m_callEnded.notify_all();
}

void HandlerCalls::AwaitCalls() const {
    m_waiters.fetch_add(1);
    {
        GenApi::UniqueMutexLock lock(m_mutex);
        m_callEnded.wait(lock.Native(), [&] { return m_running.load() == 0; });
    }
    m_waiters.fetch_sub(1);
}

}  // namespace Kovra
