#pragma once

#include <mutex>

#include <genicam/LockRules.h>

namespace GenApi {

/// A std::mutex that the compiler's lock rules know.
class KOVRA_CAPABILITY("mutex") Mutex {
public:
    void Lock() KOVRA_ACQUIRE() { m_mutex.lock(); }
    void Unlock() KOVRA_RELEASE() { m_mutex.unlock(); }

private:
    friend class UniqueMutexLock;

    std::mutex m_mutex;
};

/// A std::recursive_mutex that the compiler's lock rules know. They do not know that it may be taken again: a
/// function that does so says why.
class KOVRA_CAPABILITY("mutex") RecursiveMutex {
public:
    void Lock() KOVRA_ACQUIRE() { m_mutex.lock(); }
    void Unlock() KOVRA_RELEASE() { m_mutex.unlock(); }

private:
    std::recursive_mutex m_mutex;
};

/// Holds a Mutex or a RecursiveMutex until the end of the scope.
template <class Lockable>
class KOVRA_SCOPED_CAPABILITY MutexLock {
public:
    explicit MutexLock(Lockable& mutex) KOVRA_ACQUIRE(mutex) : m_mutex(mutex) { m_mutex.Lock(); }
    ~MutexLock() KOVRA_RELEASE() { m_mutex.Unlock(); }
    MutexLock(const MutexLock&) = delete;
    MutexLock& operator=(const MutexLock&) = delete;

private:
    Lockable& m_mutex;
};

/// Holds a Mutex until the end of the scope, but may release it and take it again. A condition variable waits on
/// Native().
class KOVRA_SCOPED_CAPABILITY UniqueMutexLock {
public:
    explicit UniqueMutexLock(Mutex& mutex) KOVRA_ACQUIRE(mutex) : m_lock(mutex.m_mutex) {}
    ~UniqueMutexLock() KOVRA_RELEASE() = default;
    UniqueMutexLock(const UniqueMutexLock&) = delete;
    UniqueMutexLock& operator=(const UniqueMutexLock&) = delete;

    void Lock() KOVRA_ACQUIRE() { m_lock.lock(); }
    void Unlock() KOVRA_RELEASE() { m_lock.unlock(); }

    /// For std::condition_variable, which releases the mutex while it waits. The rules take the mutex as held
    /// throughout, as it is whenever the waiting thread runs.
    std::unique_lock<std::mutex>& Native() { return m_lock; }

private:
    std::unique_lock<std::mutex> m_lock;
};

}  // namespace GenApi
