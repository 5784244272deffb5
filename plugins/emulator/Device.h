#pragma once

#include <thread>

#include <kovra/Device.h>
#include <kovra/internal/KovraPowerNodeMap.h>

#include "BufferQueue.h"
#include "CameraPort.h"
#include "EventAdapter.h"
#include "EventGrabber.h"
#include "Link.h"
#include "RemovalCallbacks.h"
#include "Sensor.h"
#include "StreamGrabber.h"

namespace Kovra::Emulator {

/// One emulated camera. Each device object starts from the default settings, and keeps its own across Close and Open.
class Device final : public IKovraDevice, public IKovraDevicePrivate {
public:
    /// \p socket must outlive the device.
    Device(const CDeviceInfo& info, Socket& socket);

    void Open(AccessModeSet modes) override { m_link.Open(modes); }
    void Close() override;
    bool IsOpen() const override { return m_link.GetModes().any(); }
    AccessModeSet GetAccessMode() const override { return m_link.GetModes(); }
    const CDeviceInfo& GetDeviceInfo() const override { return m_info; }

    IStreamGrabber* GetStreamGrabber(uint32_t index) override { return index == 0 ? &m_streamGrabber : nullptr; }
    IEventGrabber* GetEventGrabber() override { return &m_eventGrabber; }

    GenApi::INodeMap* GetNodeMap() override { return m_nodeMap.Get(); }
    GenApi::INodeMap* GetTLNodeMap() override { return nullptr; }

    IEventAdapter* CreateEventAdapter() override { return new EventAdapter(*m_nodeMap); }
    void DestroyEventAdapter(IEventAdapter* adapter) override { delete static_cast<EventAdapter*>(adapter); }

    bool IsChunkNodeMapDescriptionAvailable() const override { return true; }
    ISelfReliantChunkParser* CreateChunkParser() override;

    RemovalCallbackHandle RegisterRemovalCallback(const Base_Callback1Body& callback) override;
    bool DeregisterRemovalCallback(RemovalCallbackHandle handle) override;

    /// Whether the calling thread is, in which case destroying the device would wait for that very thread.
    bool IsInsideRemovalCallback() const { return m_removalCallbacks.IsInsideCallback(); }

private:
    void Unplug();

    // Each member uses only those above it, so each thread ends before anything that it touches.
    const CDeviceInfo m_info;
    Link m_link;
    BufferQueue m_buffers;
    EventGrabber m_eventGrabber;
    Sensor m_sensor;
    StreamGrabber m_streamGrabber;
    CameraPort m_cameraPort;
    EventPort m_eventPort;
    CKovraPowerNodeMapPtr m_nodeMap;
    RemovalCallbacks m_removalCallbacks;
    std::jthread m_removalThread;  // Started once, under the node map's lock.
};

}  // namespace Kovra::Emulator
