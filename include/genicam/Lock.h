#pragma once

#include <mutex>

#include <genicam/Export.h>
#include <genicam/LockRules.h>
#include <genicam/Mutex.h>

namespace GenApi {

class NodeGraph;

/// A recursive lock: the thread that holds it may take it again, and releases it as often as it took it.
class KOVRA_API KOVRA_CAPABILITY("mutex") CLock {
public:
    void Lock() KOVRA_ACQUIRE() {
        m_mutex.lock();
        Deepen();
    }

    /// Takes the lock unless another thread holds it.
    bool TryLock() KOVRA_TRY_ACQUIRE(true) {
        if (!m_mutex.try_lock()) {
            return false;
        }
        Deepen();
        return true;
    }

    /// The last release of a node map's lock runs the callbacks that have waited for it; see INodeMap::GetLock.
    void Unlock() KOVRA_RELEASE() {
        if (!UnlockUnlessAwaited()) {
            UnlockAndFire();
        }
    }

    /// Whether this thread holds any CLock: that of a node map, or one of a camera's. A thread that does must not wait
    /// for another that may be waiting for that lock. A count per thread, changed by the first take and the last
    /// release.
    static bool IsAnyHeldByThisThread() noexcept;

private:
    friend class NodeGraph;
    friend class Operation;

    // False, with the mutex still held, if this is the last release and callbacks wait for it. The rules cannot say
    // that a release depends on the result, so they take the lock as released only by UnlockAndFire.
    bool UnlockUnlessAwaited() KOVRA_REQUIRES(this) {
        if (--m_depth == 0) {
            CountHeldByThisThread(-1);
            if (m_awaitedBy != nullptr) {
                return false;
            }
        }
        m_mutex.unlock();
        return true;
    }
    void UnlockAndFire() noexcept KOVRA_RELEASE();
    void Deepen() KOVRA_REQUIRES(this) {
        if (m_depth++ == 0) {
            CountHeldByThisThread(1);
        }
    }
    static void CountHeldByThisThread(int change) noexcept;

    std::recursive_mutex m_mutex;
    int m_depth KOVRA_GUARDED_BY(this) = 0;
    NodeGraph* m_awaitedBy KOVRA_GUARDED_BY(this) = nullptr;
};

/// Holds a lock until the end of the scope.
using AutoLock = MutexLock<CLock>;

}  // namespace GenApi
