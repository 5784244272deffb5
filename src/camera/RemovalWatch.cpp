/*
 * Turns the transport layer's removal callback into a call of m_onRemoved on a separate thread.
 * Watch registers the callback and starts the thread. From then on OnDeviceRemoved only sets a
 * flag and signals an event, which wakes ThreadProc to make the call. A second event, signalled by
 * TakeThread, ends the loop.
 */
#include "camera/RemovalWatch.h"

#include <system_error>
#include <utility>

#include "camera/CameraLog.h"

namespace Kovra {

RemovalWatch::RemovalWatch(const CInstantCamera& camera, std::function<void()> onRemoved)
    : m_camera(camera), m_onRemoved(std::move(onRemoved)) {}

void RemovalWatch::Watch(IKovraDevice& device) {
    Unwatch(device);
    try {
        m_callback = RegisterRemovalCallback(&device, *this, &RemovalWatch::OnDeviceRemoved);
        if (m_callback != 0) {
            StartThread();
        }
    } catch (const GenericException& e) {
        // Also reached when StartThread throws after the registration succeeded: the callback is
        // withdrawn, as no thread would pass its signal on.
        Unwatch(device);
        CAMERA_LOG(Warning, &m_camera,
                   "Could not register removal callback at transport layer. Removal event will not be triggered. (%s)",
                   e.GetDescription());
    }
}

void RemovalWatch::Unwatch(IKovraDevice& device) {
    if (const RemovalCallbackHandle handle = std::exchange(m_callback, 0); handle != 0) {
        RunGuarded("deregistering device removal callback", [&] { device.DeregisterRemovalCallback(handle); });
    }
}

void RemovalWatch::OnDeviceRemoved(IKovraDevice* /*device*/) {
    // Set before the signal, so that the thread it wakes already finds IsRemoved true.
    m_isRemoved = true;
    m_removalEvent.Signal();
}

void RemovalWatch::StartThread() {
    if (m_thread.joinable()) {
        return;
    }
    // Made here, where a lack of memory has a caller to be reported to.
    WaitObjects events;
    events.Add(m_removalEvent);
    events.Add(m_threadStop);
    try {
        m_thread = std::thread(&RemovalWatch::ThreadProc, this, events);
    } catch (const std::system_error& e) {
        GENICAM_THROW(GenericException, "Could not start removal callback proxy thread. (%s)", e.what());
    }
}

/// \p events are the removal event, then the one that stops this thread.
void RemovalWatch::ThreadProc(const WaitObjects& events) {
    CAMERA_LOG(Notice, &m_camera, "Device removal forwarding thread started");
    for (unsigned int index = 0; events.WaitForAny(WaitForever, &index) && index == 0;) {
        // Reset before the call: a removal signalled while m_onRemoved runs sets the event again
        // and gets its own round, where a reset afterwards would swallow it.
        m_removalEvent.Reset();
        m_onRemoved();
    }
    CAMERA_LOG(Notice, &m_camera, "Device removal forwarding thread stopped");
}

std::thread RemovalWatch::TakeThread() {
    m_threadStop.Signal();
    return std::move(m_thread);
}

}  // namespace Kovra
