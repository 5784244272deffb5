// The changes of an event's or a timer's state, and what they mean to those who wait.

#include "platform/Waitable.h"

namespace Kovra::Platform {
namespace {

bool IsEvent(const LockedWaitable& locked) { return locked && locked->Kind() != WaitableKind::Timer; }
bool IsTimer(const LockedWaitable& locked) { return locked && locked->Kind() == WaitableKind::Timer; }

// Ends the waits for any here and now, oldest first, so that a reset cannot take the signal from a thread that has not
// run yet. A wait for all needs the other waitables' mutexes too, and has to look for itself.
// Returns false if a wait has used the signal up.
bool ReleaseWaiters(LockedWaitable& locked) {
    for (const WaitLink* link = locked->firstLink; link != nullptr; link = link->next) {
        if (link->waiter->wantsAll) {
            locked.Notify(*link->waiter, Waiter::kMustLookAgain);
        } else if (locked.Notify(*link->waiter, link->index) && locked->Kind() == WaitableKind::AutoResetEvent) {
            return false;
        }
    }
    return true;
}

}  // namespace

WaitError SignalEvent(void* handle) {
    LockedWaitable event(handle);
    if (!IsEvent(event)) {
        return WaitError::InvalidHandle;
    }
    if (ReleaseWaiters(event)) {
        event->SetDue(kAlways);
    }
    return WaitError::None;
}

WaitError ClearEvent(void* handle) {
    const LockedWaitable event(handle);
    if (!IsEvent(event)) {
        return WaitError::InvalidHandle;
    }
    event->SetDue(kNever);
    return WaitError::None;
}

WaitError StartTimer(void* handle, unsigned int milliseconds) {
    const Deadline due = DeadlineIn(milliseconds);
    LockedWaitable timer(handle);
    if (!IsTimer(timer)) {
        return WaitError::InvalidHandle;
    }
    // Nobody signals a timer: its waiters sleep until it is due. Some may not have noticed the last time yet.
    if (timer->firstLink != nullptr && HasPassed(timer->Due())) {
        ReleaseWaiters(timer);
    }
    timer->SetDue(due);
    for (const WaitLink* link = timer->firstLink; link != nullptr; link = link->next) {
        timer.Notify(*link->waiter, Waiter::kMustLookAgain);
    }
    return WaitError::None;
}

WaitError StopTimer(void* handle) {
    const LockedWaitable timer(handle);
    if (!IsTimer(timer)) {
        return WaitError::InvalidHandle;
    }
    if (!HasPassed(timer->Due())) {
        timer->SetDue(kNever);
    }
    return WaitError::None;
}

}  // namespace Kovra::Platform
