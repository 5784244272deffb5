#pragma once

#include <atomic>
#include <thread>

#include <genicam/Lock.h>
#include <genicam/LockRules.h>
#include <kovra/InstantCameraExtensions.h>

namespace Kovra {

/// The recursive lock that serialises a camera's operations: the client's, if it has set one, else the camera's own.
///
/// The rules know it as one capability, whichever lock stands behind it, and check that what it guards is used under
/// it. They do not know that it is recursive: the camera's public operations take it whether or not the thread holds
/// it already, as a handler that calls the camera does, and so they state no rule of their own.
class KOVRA_CAPABILITY("mutex") CameraLock {
public:
    /// Holds the lock until the end of the scope, and releases the one that it took. The rules see it take and release
    /// this capability; which lock stands behind, the client's or the own node map's, they do not follow.
    class KOVRA_SCOPED_CAPABILITY Guard {
    public:
        explicit Guard(CameraLock& lock) KOVRA_ACQUIRE(lock) : m_lock(lock), m_external(lock.m_external) {
            m_external != nullptr ? m_external->Lock() : m_lock.m_own.Lock();
            m_formerHolder = m_lock.m_holder.load(std::memory_order_relaxed);
            m_lock.m_holder.store(std::this_thread::get_id(), std::memory_order_relaxed);
            CountHeldByThisThread(1);
        }
        ~Guard() KOVRA_RELEASE() {
            CountHeldByThisThread(-1);
            m_lock.m_holder.store(m_formerHolder, std::memory_order_relaxed);
            m_external != nullptr ? m_external->Unlock() : m_lock.m_own.Unlock();
        }
        Guard(const Guard&) = delete;
        Guard& operator=(const Guard&) = delete;

        /// Whether this thread is already inside an operation of the camera, as a handler is.
        bool IsNested() const { return m_formerHolder == std::this_thread::get_id(); }

    private:
        CameraLock& m_lock;
        // Taken once, so that the lock released is the one taken, even if the client changes it meanwhile.
        IExternalLock* const m_external;
        std::thread::id m_formerHolder;
    };

    explicit CameraLock(GenApi::CLock& own) : m_own(own) {}

    void SetExternal(IExternalLock* external) { m_external = external; }

    /// Whether this thread runs a handler of any camera, whose call another thread may be waiting for, or holds a lock
    /// that a call of a handler, or a grab loop, on another thread may be waiting for, so that it must not wait for
    /// that thread: this camera lock however it was taken (through an operation,
    /// as the own node map's lock, or as the client's own lock, which is asked), the lock of any camera taken through
    /// its operations, or any CLock (of a node map, or a camera's image-handler and camera-event locks, under which
    /// handlers run).
    bool MayBeAwaitedByAnotherThread() const;

private:
    static void CountHeldByThisThread(int change) noexcept;

    GenApi::CLock& m_own;
    std::atomic<IExternalLock*> m_external = nullptr;
    std::atomic<std::thread::id> m_holder;
};

}  // namespace Kovra
