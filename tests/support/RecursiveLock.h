#pragma once

#include <atomic>
#include <mutex>
#include <thread>

#include <kovra/InstantCameraExtensions.h>

namespace Kovra::Test {

/// A client's camera lock: recursive, and it knows which thread holds it.
class RecursiveLock : public IExternalLock {
public:
    void Lock() override {
        m_mutex.lock();
        if (m_depth++ == 0) {
            m_holder.store(std::this_thread::get_id(), std::memory_order_relaxed);
        }
    }
    void Unlock() override {
        if (--m_depth == 0) {
            m_holder.store({}, std::memory_order_relaxed);
        }
        m_mutex.unlock();
    }
    /// For std::lock_guard.
    void lock() { Lock(); }
    void unlock() { Unlock(); }

    /// Only this thread writes its own identity, so a relaxed read cannot mistake another holder for it.
    bool IsHeldByThisThread() const override {
        return m_holder.load(std::memory_order_relaxed) == std::this_thread::get_id();
    }

protected:
    ~RecursiveLock() = default;

private:
    std::recursive_mutex m_mutex;
    int m_depth = 0;
    std::atomic<std::thread::id> m_holder;
};

}  // namespace Kovra::Test
