// The software trigger, and waiting until the device would accept one.

#include "camera/InstantCameraImpl.h"

namespace Kovra {

/// Answers whether "AcquisitionStatus" is the way to ask the device; the other is whether the last trigger is done.
bool CInstantCamera::CInstantCameraImpl::SelectFrameTriggerWait() {
    if (!GenApi::IsWritable(m_acquisitionStatusSelector.GetAccessMode())) {
        return false;
    }
    m_acquisitionStatusSelector.SetValue("FrameTriggerWait");
    return true;
}

bool CInstantCamera::CInstantCameraImpl::CanWaitForFrameTriggerReady() {
    Locked lock(m_lock);
    return GenApi::IsReadable(SelectFrameTriggerWait() ? m_acquisitionStatus.GetAccessMode()
                                                       : m_triggerSoftware.GetAccessMode());
}

bool CInstantCamera::CInstantCameraImpl::WaitForFrameTriggerReady(unsigned int timeoutMs, ETimeoutHandling handling) {
    Locked lock(m_lock);
    if (!m_frameTriggerTimer.IsValid()) {
        m_frameTriggerTimer.Create();
    }
    const bool hasStatus = SelectFrameTriggerWait();
    if (hasStatus && !GenApi::IsReadable(m_acquisitionStatus.GetAccessMode())) {
        GENICAM_THROW(RuntimeException,
                      "The camera device does not support waiting for frame trigger ready. AcquisitionStatus is not "
                      "readable.");
    }
    if (!hasStatus && !GenApi::IsReadable(m_triggerSoftware.GetAccessMode())) {
        GENICAM_THROW(RuntimeException, "The camera device does not support waiting for frame trigger ready.");
    }

    const auto isReady = [&] { return hasStatus ? m_acquisitionStatus.GetValue() : m_triggerSoftware.IsDone(true); };
    bool ready = isReady();
    if (!ready && timeoutMs != 0) {
        // A device has no way to announce this. Each question is a round trip to it, which sets the pace.
        m_frameTriggerTimer.Set(timeoutMs);
        do {
            std::this_thread::yield();
            ready = isReady();
        } while (!ready && !m_frameTriggerTimer.Wait(0));
        m_frameTriggerTimer.Cancel();
    }
    if (!ready && handling == TimeoutHandling_Throw) {
        GENICAM_THROW(TimeoutException, "Waiting for frame trigger ready timed out.");
    }
    return ready;
}

void CInstantCamera::CInstantCameraImpl::ExecuteSoftwareTrigger() {
    Locked lock(m_lock);
    if (!m_grabEngine.IsGrabbing()) {
        GENICAM_THROW(RuntimeException, "Grabbing has not been started.");
    }
    if (!m_triggerSoftware.IsValid()) {
        GENICAM_THROW(RuntimeException, "The device does not support software trigger.");
    }
    if (!GenApi::IsAvailable(m_triggerSoftware.GetAccessMode())) {
        GENICAM_THROW(RuntimeException,
                      "The software trigger command is not available. Check the configuration of the camera.");
    }
    m_triggerSoftware.Execute();
}

}  // namespace Kovra
