#pragma once

#include <condition_variable>
#include <map>
#include <memory>
#include <thread>

#include <genicam/Mutex.h>
#include <kovra/Device.h>

namespace Kovra::Emulator {

/// The removal callbacks of one device. They run without any lock, so they may use the device and deregister.
class RemovalCallbacks {
public:
    RemovalCallbackHandle Register(const Base_Callback1Body& callback);

    /// Waits for the end of the callback if another thread is running it.
    bool Deregister(RemovalCallbackHandle handle);

    /// Runs the callbacks in the order of their registration. For one thread only.
    void InvokeAll(IKovraDevice* device);

    bool IsInsideCallback() const;

private:
    mutable GenApi::Mutex m_mutex;
    std::condition_variable m_callbackEnded;
    std::map<RemovalCallbackHandle, std::shared_ptr<const Base_Callback1Body>> m_callbacks KOVRA_GUARDED_BY(m_mutex);
    RemovalCallbackHandle m_lastHandle KOVRA_GUARDED_BY(m_mutex) = 0;
    RemovalCallbackHandle m_running KOVRA_GUARDED_BY(m_mutex) = 0;
    std::thread::id m_invoker KOVRA_GUARDED_BY(m_mutex);
};

}  // namespace Kovra::Emulator
