// The running calls of a handler, and waiting for them.

#include "camera/HandlerCalls.h"

namespace Kovra {
namespace {

// The innermost call of a handler that runs on this thread; each links to the one that it is nested in.
thread_local const HandlerCalls::Scope* t_innermostCall = nullptr;

}  // namespace

HandlerCalls::Scope::Scope(HandlerCalls& calls) noexcept : m_calls(calls), m_outer(t_innermostCall) {
    m_calls.m_running.fetch_add(1);
    t_innermostCall = this;
}

HandlerCalls::Scope::~Scope() {
    t_innermostCall = m_outer;
    m_calls.m_running.fetch_sub(1);
    if (m_calls.m_waiters.load() > 0) {
        m_calls.TellWaiters();
    }
}

void HandlerCalls::TellWaiters() {
    // Under the mutex: a waiter has either not yet read the count, or already sleeps.
    const GenApi::MutexLock lock(m_mutex);
    m_callEnded.notify_all();
}

int HandlerCalls::CountOnThisThread() const noexcept {
    int count = 0;
    for (const Scope* call = t_innermostCall; call != nullptr; call = call->m_outer) {
        count += &call->m_calls == this ? 1 : 0;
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
