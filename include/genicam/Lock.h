#pragma once

#include <mutex>

#include <genicam/Export.h>

namespace GenApi {

/// A recursive lock: the thread that holds it may take it again, and releases it as often as it took it.
class KOVRA_API CLock {
public:
    void Lock() { m_mutex.lock(); }
    /// Takes the lock unless another thread holds it.
    bool TryLock() { return m_mutex.try_lock(); }
    void Unlock() { m_mutex.unlock(); }

private:
    std::recursive_mutex m_mutex;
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
