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
    using Attachment = AttachedDevice::Attachment;
    using Announcement = AttachedDevice::Announcement;

    void JoinDeviceRemovalThread() KOVRA_EXCLUDES(m_lock);

private:
    // CameraDevice.cpp
    void LetGoOfDeviceFor(const IKovraDevice* next) KOVRA_REQUIRES(m_lock);
    void AttachNewDevice(IKovraDevice& device, ECleanup cleanup) KOVRA_REQUIRES(m_lock);
    void AdoptOpenDevice() KOVRA_REQUIRES(m_lock);
    void OpenDevice() KOVRA_REQUIRES(m_lock);
    void SetUpDevice() KOVRA_REQUIRES(m_lock);
    void TearDownDevice() KOVRA_REQUIRES(m_lock);
    void CloseDevice(Attachment began) KOVRA_REQUIRES(m_lock);
    void CloseForCertain(Attachment began) KOVRA_REQUIRES(m_lock);
    IKovraDevice* ReleaseDevice(Attachment began) KOVRA_REQUIRES(m_lock);
    void ResetDeviceState() KOVRA_REQUIRES(m_lock);
    void LogDeviceMapping(const char* relation) KOVRA_REQUIRES(m_lock);

    // CameraRemoval.cpp
    /// Tells the removal of the present device, once.
    void TellRemoval() KOVRA_REQUIRES(m_lock);
    void WatchForRemoval() KOVRA_REQUIRES(m_lock);
    void StopWatchingForRemoval() KOVRA_REQUIRES(m_lock);
    /// On the transport layer's thread, which must not wait for the camera lock.
    void OnDeviceRemoved(IKovraDevice* device);
    void StartDeviceRemovalThread() KOVRA_REQUIRES(m_lock);
    void DeviceRemovalForwardingThreadProc(const WaitObjects& events) KOVRA_EXCLUDES(m_lock);

    SoftwareTrigger m_trigger KOVRA_GUARDED_BY(m_lock);
    RemovalCallbackHandle m_removalCallback KOVRA_GUARDED_BY(m_lock) = 0;
    // Whether the handlers have heard that the present device was removed. They hear it before it goes, from whichever
    // comes first: the forwarding thread, or the operation that lets go of the device.
    bool m_isRemovalTold KOVRA_GUARDED_BY(m_lock) = false;
    // Any thread may signal and wait on these.
    WaitObjectEx m_removalEvent = WaitObjectEx::Create(false);
    WaitObjectEx m_removalThreadStop = WaitObjectEx::Create(false);
    std::thread m_removalThread KOVRA_GUARDED_BY(m_lock);
};

}  // namespace Kovra
