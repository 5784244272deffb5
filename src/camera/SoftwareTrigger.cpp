/*
 * Fires the device's software trigger and polls the device until it would take the next one.
 * Attach binds the three nodes that the other calls work on. There are two ways to ask for
 * readiness, and SelectFrameTriggerWait picks one on each call: AcquisitionStatus where its
 * selector can be written, otherwise whether the last trigger command is done.
 */
#include "camera/SoftwareTrigger.h"

#include <thread>

namespace Kovra {

void SoftwareTrigger::Attach(GenApi::INodeMap* nodeMap) {
    m_triggerSoftware.Attach(nodeMap, "TriggerSoftware");
    m_acquisitionStatus.Attach(nodeMap, "AcquisitionStatus");
    m_acquisitionStatusSelector.Attach(nodeMap, "AcquisitionStatusSelector");
}

void SoftwareTrigger::Release() {
    m_triggerSoftware.Release();
    m_acquisitionStatus.Release();
    m_acquisitionStatusSelector.Release();
}

/// Answers whether "AcquisitionStatus" is the way to ask the device; the other is whether the last trigger is done.
bool SoftwareTrigger::SelectFrameTriggerWait() {
    if (!GenApi::IsWritable(m_acquisitionStatusSelector.GetAccessMode())) {
        return false;
    }
    // AcquisitionStatus answers for whichever status the selector names, so this must come before
    // its access mode or value is read.
    m_acquisitionStatusSelector.SetValue("FrameTriggerWait");
    return true;
}

bool SoftwareTrigger::CanWaitForReady() {
    return GenApi::IsReadable(SelectFrameTriggerWait() ? m_acquisitionStatus.GetAccessMode()
                                                       : m_triggerSoftware.GetAccessMode());
}

bool SoftwareTrigger::WaitForReady(unsigned int timeoutMs, ETimeoutHandling handling) {
    if (!m_timer.IsValid()) {
        m_timer.Create();
    }
    // Decided once for the whole wait, so the selector is written a single time and the loop below
    // only reads.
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
    // A timeout of 0 asks just once. With any other, a device that is not ready at first is asked
    // at least once more, and an answer of ready wins even if the time has run out meanwhile.
    if (!ready && timeoutMs != 0) {
        // A device has no way to announce this. Each question is a round trip to it, which sets the pace.
        m_timer.Set(timeoutMs);
        do {
            std::this_thread::yield();
            ready = isReady();
        } while (!ready && !m_timer.Wait(0));
        m_timer.Cancel();
    }
    if (!ready && handling == TimeoutHandling_Throw) {
        GENICAM_THROW(TimeoutException, "Waiting for frame trigger ready timed out.");
    }
    return ready;
}

void SoftwareTrigger::Execute() {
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
