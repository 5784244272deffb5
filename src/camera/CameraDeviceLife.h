#pragma once

#include <thread>

#include <kovra/InstantCamera.h>
#include <kovra/WaitObjects.h>

#include "camera/CameraGrabbing.h"
#include "camera/SoftwareTrigger.h"

namespace Kovra {

/// The life of the camera's device: attaching, opening, closing, detaching and destroying it, and learning that it was
/// unplugged.
class CameraDeviceLife : public CameraGrabbing {
public:
    // CameraDevice.cpp
    void Attach(IKovraDevice* device, ECleanup cleanup);
    void Open();
    void Close();
    IKovraDevice* DetachDevice();
    void DestroyDevice();

    // CameraRemoval.cpp
    bool IsCameraDeviceRemoved();

    bool CanWaitForFrameTriggerReady() {
        Locked lock(m_lock);
        return m_trigger.CanWaitForReady();
    }
    bool WaitForFrameTriggerReady(unsigned int timeoutMs, ETimeoutHandling handling) {
        Locked lock(m_lock);
        return m_trigger.WaitForReady(timeoutMs, handling);
    }
    void ExecuteSoftwareTrigger() {
        Locked lock(m_lock);
        if (!IsGrabbing()) {
            GENICAM_THROW(RuntimeException, "Grabbing has not been started.");
        }
        m_trigger.Execute();
    }

protected:
    using CameraGrabbing::CameraGrabbing;

    void JoinDeviceRemovalThread();  // Without the lock.

private:
    // CameraDevice.cpp
    void AttachNewDevice(IKovraDevice& device, ECleanup cleanup);
    void AdoptOpenDevice();
    void OpenDevice();
    void SetUpDevice();
    void TearDownDevice();
    IKovraDevice* ReleaseDevice();
    void ResetDeviceState();
    void LogDeviceMapping(const char* relation);

    // CameraRemoval.cpp
    void WatchForRemoval();
    void StopWatchingForRemoval();
    void OnDeviceRemoved(IKovraDevice* device);  // Without the lock.
    void StartDeviceRemovalThread();
    void DeviceRemovalForwardingThreadProc(const WaitObjects& events);  // Without the lock.

    SoftwareTrigger m_trigger;
    RemovalCallbackHandle m_removalCallback = 0;
    WaitObjectEx m_removalEvent = WaitObjectEx::Create(false);
    WaitObjectEx m_removalThreadStop = WaitObjectEx::Create(false);
    std::thread m_removalThread;
};

}  // namespace Kovra
