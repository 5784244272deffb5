// The waits, from the side of the thread that waits.

#include <algorithm>
#include <array>
#include <functional>
#include <optional>

#include "platform/Waitable.h"

namespace Kovra::Platform {
namespace {

constexpr WaitResult kTimedOut{};
constexpr WaitResult kInvalidHandle{WaitError::InvalidHandle};
constexpr WaitResult kInvalidArgument{WaitError::InvalidArgument};

WaitResult Signaled(size_t index) { return {WaitError::None, true, static_cast<uint16_t>(index)}; }

bool HasValidCount(std::span<void* const> handles) { return !handles.empty() && handles.size() <= kMaxWaitHandles; }

// A waiter with its places in the waitables' queues, which keep those alive whatever happens to their handles.
class QueuedWait {
public:
    explicit QueuedWait(bool wantsAll) : m_waiter{wantsAll} {}
    ~QueuedWait() { LeaveQueues(); }
    QueuedWait(const QueuedWait&) = delete;
    QueuedWait& operator=(const QueuedWait&) = delete;

    void Join(LockedWaitable& locked) {
        locked.Enqueue(m_links[m_linkCount], m_waiter, m_linkCount);
        ++m_linkCount;
    }

    void LeaveQueues() {
        while (m_linkCount > 0) {
            const WaitLink& link = m_links[--m_linkCount];
            LockedWaitable(*link.waitable).Dequeue(link);
        }
    }

    std::span<const WaitLink> Links() const { return {m_links.data(), m_linkCount}; }

    /// False if something else has ended the wait first.
    bool EndWith(uint32_t index) { return !Waiter::IsFinal(m_waiter.MoveTo(index)); }

    std::optional<uint32_t> EndedBy() const {
        const uint32_t state = m_waiter.state.load();
        return Waiter::IsFinal(state) ? std::optional(state) : std::nullopt;
    }

    /// Sleeps, unless there has been news since the last sleep ended.
    void SleepUntil(Deadline deadline) {
        uint32_t expected = Waiter::kLooking;
        if (m_waiter.state.compare_exchange_strong(expected, Waiter::kAsleep)) {
            FutexWait(m_waiter.state, Waiter::kAsleep, deadline);
        }
        m_waiter.MoveTo(Waiter::kLooking);
    }

private:
    Waiter m_waiter;
    uint32_t m_linkCount = 0;
    std::array<WaitLink, kMaxWaitHandles> m_links;
};

// Joins the queues in order, up to the first waitable that is signalled. One that is signalled behind our back ends
// the wait itself, so the lowest index wins. Returns false at an invalid handle.
bool JoinUpToFirstSignaled(QueuedWait& wait, std::span<void* const> handles) {
    for (uint32_t index = 0; index < handles.size(); ++index) {
        LockedWaitable locked(handles[index]);
        if (!locked) {
            return false;
        }
        if (HasPassed(locked->Due())) {
            if (wait.EndWith(index)) {
                locked->Consume();
            }
            break;
        }
        wait.Join(locked);
    }
    return true;
}

// The timer that is due first, if there is one.
const WaitLink* FindNextTimer(const QueuedWait& wait, Deadline& due) {
    const WaitLink* next = nullptr;
    due = kNever;
    for (const WaitLink& link : wait.Links()) {
        const Deadline candidate = link.waitable->Kind() == WaitableKind::Timer ? link.waitable->Due() : kNever;
        if (candidate < due) {
            due = candidate;
            next = &link;
        }
    }
    return next;
}

void SleepUntilEnded(QueuedWait& wait, Deadline timeout) {
    while (!wait.EndedBy()) {
        Deadline due;
        const WaitLink* timer = FindNextTimer(wait, due);
        if (timer != nullptr && HasPassed(due)) {
            // It may have been set or stopped in good time, while this thread was held up on its way to the clock.
            const LockedWaitable locked(*timer->waitable);
            if (HasPassed(locked->Due())) {
                wait.EndWith(timer->index);
            }
        } else if (HasPassed(timeout)) {
            return;
        } else {
            wait.SleepUntil(std::min(due, timeout));
        }
    }
}

WaitResult QueueForAny(std::span<void* const> handles, unsigned int timeoutMs) {
    QueuedWait wait(false);
    const bool valid = JoinUpToFirstSignaled(wait, handles);
    if (valid) {
        SleepUntilEnded(wait, DeadlineIn(timeoutMs));
    }
    // Up to this moment an auto-reset event can hand its signal over, which must then be reported.
    wait.LeaveQueues();
    if (const auto index = wait.EndedBy()) {
        return Signaled(*index);
    }
    return valid ? kTimedOut : kInvalidHandle;
}

// The mutexes of all waitables of a wait, taken in the order of their addresses.
class AllLocked {
public:
    explicit AllLocked(const QueuedWait& wait) {
        auto* end = std::transform(wait.Links().begin(), wait.Links().end(), m_storage.data(),
                                   [](const WaitLink& link) { return link.waitable; });
        std::sort(m_storage.data(), end, std::less());
        m_waitables = {m_storage.data(), std::unique(m_storage.data(), end)};
        for (Waitable* waitable : m_waitables) {
            waitable->mutex.lock();
        }
    }
    ~AllLocked() {
        for (Waitable* waitable : m_waitables) {
            waitable->mutex.unlock();
        }
    }
    AllLocked(const AllLocked&) = delete;
    AllLocked& operator=(const AllLocked&) = delete;

    std::span<Waitable* const> Waitables() const { return m_waitables; }

private:
    std::array<Waitable*, kMaxWaitHandles> m_storage;
    std::span<Waitable* const> m_waitables;
};

// Consumes all signals or none. In the latter case the result is when all will be there, unless something changes.
std::optional<Deadline> ConsumeAllOrTellWhen(const QueuedWait& wait) {
    const AllLocked locked(wait);
    Deadline last = kAlways;
    for (const Waitable* waitable : locked.Waitables()) {
        last = std::max(last, waitable->Due());
    }
    if (!HasPassed(last)) {
        return last;
    }
    for (Waitable* waitable : locked.Waitables()) {
        waitable->Consume();
    }
    return std::nullopt;
}

}  // namespace

WaitResult WaitForAny(std::span<void* const> handles, unsigned int timeoutMs) {
    if (!HasValidCount(handles)) {
        return kInvalidArgument;
    }
    // Most waits are decided by a look without locks. It goes backwards: having seen one signal, it then sees every
    // signal of a lower index that came before that one.
    Glance first = Glance::NotSignaled;
    size_t firstIndex = 0;
    for (size_t index = handles.size(); index-- > 0;) {
        const Glance glance = GlanceAt(handles[index]);
        if (glance == Glance::InvalidHandle) {
            return kInvalidHandle;
        }
        if (glance != Glance::NotSignaled) {
            first = glance;
            firstIndex = index;
        }
    }
    if (first == Glance::StaysSignaled) {
        return Signaled(firstIndex);
    }
    return first == Glance::NotSignaled && timeoutMs == 0 ? kTimedOut : QueueForAny(handles, timeoutMs);
}

WaitResult WaitForAll(std::span<void* const> handles, unsigned int timeoutMs) {
    if (!HasValidCount(handles)) {
        return kInvalidArgument;
    }
    const Deadline timeout = DeadlineIn(timeoutMs);
    QueuedWait wait(true);
    for (void* handle : handles) {
        LockedWaitable locked(handle);
        if (!locked) {
            return kInvalidHandle;
        }
        wait.Join(locked);
    }
    while (const std::optional<Deadline> due = ConsumeAllOrTellWhen(wait)) {
        if (HasPassed(timeout)) {
            return kTimedOut;
        }
        wait.SleepUntil(std::min(*due, timeout));
    }
    return Signaled(0);
}

}  // namespace Kovra::Platform
