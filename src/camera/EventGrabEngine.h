#pragma once

#include <memory>

#include <kovra/Device.h>
#include <kovra/EventGrabber.h>

namespace Kovra {

/// Carries messages from a device's event grabber to its event adapter, on the thread that asks for it.
/// The camera calls it under the camera lock.
class CEventGrabEngine {
public:
    /// The adapter goes back to \p device with ReleaseAdapter, which must come while the device lives.
    void CreateAdapter(IKovraDevice& device);
    void ReleaseAdapter() noexcept {
        m_adapter.reset();
        m_nodeMap = nullptr;
    }

    /// Opens \p grabber. Does nothing without a grabber or an adapter.
    void Start(IEventGrabber* grabber);
    void Stop();

    /// Null unless it is running.
    const WaitObject* GetWaitObject() const { return m_grabber != nullptr ? &m_grabber->GetWaitObject() : nullptr; }

    /// Delivers the messages that are pending. Their handlers may stop the engine, and even end the device's use.
    void DeliverPendingEvents();

private:
    bool RetrieveAndDeliver();

    IEventGrabber* m_grabber = nullptr;
    std::shared_ptr<IEventAdapter> m_adapter;
    GenApi::INodeMap* m_nodeMap = nullptr;  // the device's, which the adapter updates
    CameraEventRecord m_record;
};

}  // namespace Kovra
