#pragma once

#include <atomic>
#include <functional>
#include <thread>

#include <kovra/Device.h>
#include <kovra/InstantCamera.h>
#include <kovra/WaitObjects.h>

namespace Kovra {

/// Learns from the transport layer that a device was unplugged, and passes that on from a thread of its own: the
/// transport layer's thread must not wait for the camera lock. The thread lives from the first watch that the device
/// accepts until TakeThread, across any number of devices.
///
/// The camera calls it under the camera lock. The transport layer's thread reaches it only through OnDeviceRemoved,
/// and the watch's own thread only through the events.
class RemovalWatch {
public:
    /// \p onRemoved runs on the watch's thread, with no lock held, each time a device reports its removal.
    RemovalWatch(const CInstantCamera& camera, std::function<void()> onRemoved);
    RemovalWatch(const RemovalWatch&) = delete;
    RemovalWatch& operator=(const RemovalWatch&) = delete;

    /// Watches \p device in place of any before. Where the device refuses, logs a warning and goes on.
    void Watch(IKovraDevice& device);
    /// Stops watching \p device, the one watched. Logs a failure.
    void Unwatch(IKovraDevice& device);

    /// Whether the device has reported its removal since Forget.
    bool IsRemoved() const { return m_isRemoved; }
    void Forget() { m_isRemoved = false; }

    /// Asks the thread to end, and hands it over to be joined with the camera lock released: the thread may be
    /// waiting for that lock.
    std::thread TakeThread();

private:
    /// On the transport layer's thread.
    void OnDeviceRemoved(IKovraDevice* device);
    void StartThread();
    void ThreadProc(const WaitObjects& events);

    const CInstantCamera& m_camera;
    const std::function<void()> m_onRemoved;
    RemovalCallbackHandle m_callback = 0;
    // Set by the transport layer's thread.
    std::atomic<bool> m_isRemoved = false;
    // Any thread may signal and wait on these.
    WaitObjectEx m_removalEvent = WaitObjectEx::Create(false);
    WaitObjectEx m_threadStop = WaitObjectEx::Create(false);
    std::thread m_thread;
};

}  // namespace Kovra
