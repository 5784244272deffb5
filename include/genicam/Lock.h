#pragma once

#include <mutex>

#include <genicam/Export.h>

namespace GenApi {

class NodeGraph;

/// A recursive lock: the thread that holds it may take it again, and releases it as often as it took it.
class KOVRA_API CLock {
public:
    void Lock() {
        m_mutex.lock();
        ++m_depth;
    }

    /// Takes the lock unless another thread holds it.
    bool TryLock() {
        if (!m_mutex.try_lock()) {
            return false;
        }
        ++m_depth;
        return true;
    }

    /// The last release of a node map's lock runs the callbacks that have waited for it; see INodeMap::GetLock.
    void Unlock() {
        if (!UnlockUnlessAwaited()) {
            UnlockAndFire();
        }
    }

private:
    friend class NodeGraph;
    friend class Operation;

    // False, with the mutex still held, if this is the last release and callbacks wait for it.
    bool UnlockUnlessAwaited() {
        if (--m_depth == 0 && m_awaitedBy != nullptr) {
            return false;
        }
        m_mutex.unlock();
        return true;
    }
    void UnlockAndFire() noexcept;

    std::recursive_mutex m_mutex;  // guards the members below
    int m_depth = 0;
    NodeGraph* m_awaitedBy = nullptr;
};

/// Holds a lock until the end of the scope.
class AutoLock {
public:
    explicit AutoLock(CLock& lock) : m_lock(lock) { m_lock.Lock(); }
    ~AutoLock() { m_lock.Unlock(); }
    AutoLock(const AutoLock&) = delete;
    AutoLock& operator=(const AutoLock&) = delete;

private:
    CLock& m_lock;
};

}  // namespace GenApi
