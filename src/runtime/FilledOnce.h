#pragma once

#include <atomic>

#include <genicam/Mutex.h>

namespace Kovra {

/// A value that the first successful lookup stores and that then stands for the life of the process. It has no
/// destructor of its own, so a constinit one outlives every static object.
template <class Value>
class FilledOnce {
public:
    /// Returns the value, or calls \p fill (which writes the value and answers whether it found one) until a call
    /// succeeds; null while none has. One caller at a time fills, so no reader sees a value half written.
    template <class Fill>
    const Value* Get(Fill&& fill) {
        if (m_filled.load(std::memory_order_acquire)) {
            return &m_value;
        }
        const GenApi::MutexLock lock(m_mutex);
        if (!m_filled.load(std::memory_order_relaxed)) {
            if (!fill(m_value)) {
                return nullptr;
            }
            m_filled.store(true, std::memory_order_release);
        }
        return &m_value;
    }

private:
    GenApi::Mutex m_mutex;
    Value m_value KOVRA_GUARDED_BY(m_mutex){};  // until m_filled is set; then it never changes
    std::atomic<bool> m_filled = false;
};

}  // namespace Kovra
