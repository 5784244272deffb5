#include "RemovalCallbacks.h"

#include <utility>

namespace Kovra::Emulator {
namespace {

// Shares in the callback, which may deregister itself while it runs.
// NOLINTNEXTLINE(performance-unnecessary-value-param)
void InvokeQuietly(std::shared_ptr<const Base_Callback1Body> callback, IKovraDevice* device) {
    try {
        callback->Invoke(device);
    } catch (...) {
        // There is no caller to take the exception, and the other callbacks still have to be told.
    }
}

}  // namespace

RemovalCallbackHandle RemovalCallbacks::Register(const Base_Callback1Body& callback) {
    std::shared_ptr<const Base_Callback1Body> clone = callback.Clone();
    const GenApi::MutexLock lock(m_mutex);
    m_callbacks.emplace(++m_lastHandle, std::move(clone));
    return m_lastHandle;
}

bool RemovalCallbacks::Deregister(RemovalCallbackHandle handle) {
    GenApi::UniqueMutexLock lock(m_mutex);
    const auto removed = m_callbacks.extract(handle);
    if (removed && m_invoker != std::this_thread::get_id()) {
        m_callbackEnded.wait(lock.Native(), [&]() KOVRA_REQUIRES(m_mutex) { return m_running != handle; });
    }
    lock.Unlock();  // The callback's destructor is the client's code too.
    return !removed.empty();
}

void RemovalCallbacks::InvokeAll(IKovraDevice* device) {
    GenApi::UniqueMutexLock lock(m_mutex);
    m_invoker = std::this_thread::get_id();
    for (auto next = m_callbacks.begin(); next != m_callbacks.end();) {
        m_running = next->first;
        auto callback = next->second;
        lock.Unlock();
        InvokeQuietly(std::move(callback), device);
        lock.Lock();
        next = m_callbacks.upper_bound(std::exchange(m_running, 0));
        m_callbackEnded.notify_all();
    }
    m_invoker = {};
}

bool RemovalCallbacks::IsInsideCallback() const {
    const GenApi::MutexLock lock(m_mutex);
    return m_invoker == std::this_thread::get_id();
}

}  // namespace Kovra::Emulator
