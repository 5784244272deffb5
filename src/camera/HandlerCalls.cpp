// The running calls of a handler, and waiting for them.

#include "camera/HandlerCalls.h"

namespace Kovra {
namespace {

// The innermost notification that runs on this thread; each links to the one that it is nested in.
thread_local const HandlerCalls::Notification* t_innermostNotification = nullptr;

}  // namespace

HandlerCalls::Notification::Notification() noexcept : m_outer(t_innermostNotification) {
    t_innermostNotification = this;
}

HandlerCalls::Notification::~Notification() { t_innermostNotification = m_outer; }

bool HandlerCalls::IsNotifyingOnThisThread() noexcept { return t_innermostNotification != nullptr; }

void HandlerCalls::TellWaiters() {
    // Under the mutex: a waiter has either not yet read the count, or already sleeps.
    const GenApi::MutexLock lock(m_mutex);
    m_callEnded.notify_all();
}

int HandlerCalls::CountOnThisThread() const noexcept {
    int count = 0;
    for (const Notification* notification = t_innermostNotification; notification != nullptr;
         notification = notification->m_outer) {
        count += notification->m_current == this ? 1 : 0;
    }
    return count;
}

void HandlerCalls::AwaitOtherThreads() const {
    const int own = CountOnThisThread();
    m_waiters.fetch_add(1);
    {
        GenApi::UniqueMutexLock lock(m_mutex);
        m_callEnded.wait(lock.Native(), [&] { return m_running.load() <= own; });
    }
    m_waiters.fetch_sub(1);
}

}  // namespace Kovra
