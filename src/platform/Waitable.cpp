// Handles, and the lifetime of the waitables behind them.

#include "platform/Waitable.h"

#include <type_traits>

namespace Kovra::Platform {
namespace {

// A handle is the number of its slot, and in the upper half how often that slot has been used. As slots and waitables
// are never freed, any handle can be followed first and checked afterwards, and needs no reference count meanwhile.
struct HandleSlot : PoolItem {
    // Null while the slot is free. Cleared with the waitable's mutex held, so whoever holds that can rely on it.
    std::atomic<void*> handle = nullptr;
    // Closing a handle leaves this set, so a reader that saw the handle just before still finds a
    // waitable to lock.
    std::atomic<Waitable*> waitable = nullptr;
    uint32_t generation = 0;

    bool Holds(void* candidate) const { return handle.load(std::memory_order_acquire) == candidate; }
};

constinit StablePool<HandleSlot> g_slots;
constinit StablePool<Waitable> g_waitables;
static_assert(std::is_trivially_destructible_v<StablePool<HandleSlot>> &&
              std::is_trivially_destructible_v<StablePool<Waitable>>);

// The lower 32 bits pick the slot, then the whole value must match, so a handle of an earlier
// generation fails. Null is refused separately: its slot number is 0, and a free slot holds null
// too.
HandleSlot* FindSlot(void* handle) {
    HandleSlot* slot = g_slots.Find(static_cast<uint32_t>(reinterpret_cast<uint64_t>(handle)));
    return handle != nullptr && slot != nullptr && slot->Holds(handle) ? slot : nullptr;
}

void* OpenHandle(Waitable& waitable) {
    HandleSlot* slot = g_slots.Take();
    if (slot == nullptr) {
        return nullptr;
    }
    // Runs from 1 to UINT32_MAX and then starts at 1 again. As it skips 0, no handle is null, not
    // even in slot 0. Generation 2 in slot 5 gives 0x200000005.
    slot->generation = slot->generation % UINT32_MAX + 1;
    void* handle = reinterpret_cast<void*>(uint64_t{slot->generation} << 32 | slot->poolIndex);
    ++waitable.handleCount;
    // Must come before the handle: whoever reads the new handle with acquire order then also sees
    // this waitable.
    slot->waitable.store(&waitable, std::memory_order_release);
    slot->handle.store(handle, std::memory_order_release);
    return handle;
}

}  // namespace

LockedWaitable::LockedWaitable(void* handle) {
    const HandleSlot* slot = FindSlot(handle);
    if (slot == nullptr) {
        return;
    }
    Waitable* waitable = slot->waitable.load(std::memory_order_acquire);
    waitable->mutex.lock();
    // The handle may have been closed, and its slot reused, while this thread waited for the
    // mutex. Closing takes the same mutex, so a match now holds until that is released.
    if (slot->Holds(handle)) {
        m_waitable = waitable;
    } else {
        waitable->mutex.unlock();
    }
}

LockedWaitable::LockedWaitable(Waitable& waitable) : m_waitable(&waitable) { waitable.mutex.lock(); }

LockedWaitable::~LockedWaitable() {
    if (m_waitable == nullptr) {
        return;
    }
    const bool unused = m_waitable->handleCount == 0 && m_waitable->firstLink == nullptr;
    m_waitable->mutex.unlock();
    for (size_t i = 0; i < m_sleeperCount; ++i) {
        FutexWake(m_sleepers[i]);
    }
    if (unused) {
        g_waitables.GiveBack(*m_waitable);
    }
}

void LockedWaitable::Enqueue(WaitLink& link, Waiter& waiter, uint32_t index) {
    link = {&waiter, index, m_waitable, m_waitable->lastLink, nullptr};
    (link.previous != nullptr ? link.previous->next : m_waitable->firstLink) = &link;
    m_waitable->lastLink = &link;
}

void LockedWaitable::Dequeue(const WaitLink& link) {
    (link.previous != nullptr ? link.previous->next : m_waitable->firstLink) = link.next;
    (link.next != nullptr ? link.next->previous : m_waitable->lastLink) = link.previous;
}

bool LockedWaitable::Notify(Waiter& waiter, uint32_t state) {
    const uint32_t previous = waiter.MoveTo(state);
    // A waiter that is still kLooking needs no wake, as its own exchange to kAsleep fails on the
    // new state. Up to 16 sleepers are left to the destructor; a 17th is woken at once, with the
    // mutex held.
    if (previous == Waiter::kAsleep) {
        if (m_sleeperCount < m_sleepers.size()) {
            m_sleepers[m_sleeperCount++] = &waiter.state;
        } else {
            FutexWake(&waiter.state);
        }
    }
    return !Waiter::IsFinal(previous);
}

Glance GlanceAt(void* handle) {
    const HandleSlot* slot = FindSlot(handle);
    if (slot == nullptr) {
        return Glance::InvalidHandle;
    }
    const Waitable& waitable = *slot->waitable.load(std::memory_order_acquire);
    const Deadline due = waitable.Due();
    const WaitableKind kind = waitable.Kind();
    // The waitable may have been recycled during the loads above. Only if the slot still has the
    // handle do both values belong to it.
    if (!slot->Holds(handle)) {
        return Glance::InvalidHandle;
    }
    if (!HasPassed(due)) {
        return Glance::NotSignaled;
    }
    return kind == WaitableKind::ManualResetEvent ? Glance::StaysSignaled : Glance::NeedsLock;
}

void* CreateWaitable(WaitableKind kind, bool signaled) {
    Waitable* waitable = g_waitables.Take();
    if (waitable == nullptr) {
        return nullptr;
    }
    const LockedWaitable locked(*waitable);
    locked->kind.store(kind, std::memory_order_release);
    locked->SetDue(signaled ? kAlways : kNever);
    // If no slot is left, the handle count stays 0 and the destructor of the lock gives the
    // waitable back.
    return OpenHandle(*locked);
}

WaitError DuplicateWaitHandle(void* handle, void*& duplicate) {
    const LockedWaitable locked(handle);
    if (!locked) {
        return WaitError::InvalidHandle;
    }
    duplicate = OpenHandle(*locked);
    return duplicate != nullptr ? WaitError::None : WaitError::OutOfHandles;
}

WaitError CloseWaitHandle(void* handle) {
    const LockedWaitable locked(handle);
    if (!locked) {
        return WaitError::InvalidHandle;
    }
    HandleSlot& slot = *FindSlot(handle);
    // Cleared before the slot goes back, or a thread that takes it could have its new handle
    // overwritten with null.
    slot.handle.store(nullptr, std::memory_order_release);
    g_slots.GiveBack(slot);
    --locked->handleCount;
    return WaitError::None;
}

}  // namespace Kovra::Platform
