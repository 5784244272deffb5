// How a camera learns that its device was unplugged, and passes that on from a thread of its own: the transport
// layer's thread must not wait for the camera lock.

#include <system_error>
#include <utility>

#include "camera/CameraDeviceLife.h"
#include "camera/CameraLog.h"

namespace Kovra {

bool CameraDeviceLife::IsCameraDeviceRemoved() {
    Locked lock(m_lock);
    if (!m_isDeviceRemoved) {
        // Clients ask right after an access has failed, when the transport layer's report may still be on its way.
        WaitObject::Sleep(1);
    }
    return m_isDeviceRemoved;
}

void CameraDeviceLife::TellRemoval() {
    if (m_isDeviceRemoved && !std::exchange(m_isRemovalTold, true)) {
        TELL_CONFIGURATIONS(OnCameraDeviceRemoved, GoOn);
    }
}

void CameraDeviceLife::WatchForRemoval() {
    StopWatchingForRemoval();
    try {
        m_removalCallback = RegisterRemovalCallback(m_device.Get(), *this, &CameraDeviceLife::OnDeviceRemoved);
        if (m_removalCallback != 0) {
            StartDeviceRemovalThread();
        }
    } catch (const GenericException& e) {
        StopWatchingForRemoval();
        CAMERA_LOG(Warning, &m_owner,
                   "Could not register removal callback at transport layer. Removal event will not be triggered. (%s)",
                   e.GetDescription());
    }
}

void CameraDeviceLife::StopWatchingForRemoval() {
    if (const RemovalCallbackHandle handle = std::exchange(m_removalCallback, 0); handle != 0) {
        RunGuarded("deregistering device removal callback",
                   [&]() KOVRA_REQUIRES(m_lock) { m_device->DeregisterRemovalCallback(handle); });
    }
}

void CameraDeviceLife::OnDeviceRemoved(IKovraDevice* /*device*/) {
    m_isDeviceRemoved = true;
    m_removalEvent.Signal();
}

void CameraDeviceLife::StartDeviceRemovalThread() {
    if (m_removalThread.joinable()) {
        return;
    }
    // Made here, where a lack of memory has a caller to be reported to.
    WaitObjects events;
    events.Add(m_removalEvent);
    events.Add(m_removalThreadStop);
    try {
        m_removalThread = std::thread(&CameraDeviceLife::DeviceRemovalForwardingThreadProc, this, events);
    } catch (const std::system_error& e) {
        GENICAM_THROW(GenericException, "Could not start removal callback proxy thread. (%s)", e.what());
    }
}

/// \p events are the removal event, then the one that stops this thread.
void CameraDeviceLife::DeviceRemovalForwardingThreadProc(const WaitObjects& events) {
    CAMERA_LOG(Notice, &m_owner, "Device removal forwarding thread started");
    for (unsigned int index = 0; events.WaitForAny(WaitForever, &index) && index == 0;) {
        m_removalEvent.Reset();
        Locked lock(m_lock);
        // Unless the client has been quicker, and let go of the device, which told the removal first.
        TellRemoval();
    }
    CAMERA_LOG(Notice, &m_owner, "Device removal forwarding thread stopped");
}

void CameraDeviceLife::JoinDeviceRemovalThread() {
    m_removalThreadStop.Signal();
    std::thread thread;
    {
        Locked lock(m_lock);
        thread = std::move(m_removalThread);
    }
    if (thread.joinable()) {
        thread.join();
        CAMERA_LOG(Notice, &m_owner, "Device removal forwarding thread joined");
    }
}

}  // namespace Kovra
