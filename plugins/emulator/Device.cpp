#include "Device.h"

#include <genicam/Lock.h>
#include <genicam/NodeMap.h>

#include "ChunkParser.h"
#include "Descriptions.h"

namespace Kovra::Emulator {

Device::Device(const CDeviceInfo& info, Socket& socket)
    : m_info(info),
      m_link(socket),
      m_eventGrabber(m_link),
      m_sensor(m_buffers, m_eventGrabber),
      m_streamGrabber(m_link, m_buffers, m_sensor),
      m_cameraPort(m_link, m_sensor, m_buffers, [this] { Unplug(); }),
      m_nodeMap(CreateCameraNodeMap(info)) {
    m_nodeMap->Connect(&m_cameraPort, "Device");
    m_nodeMap->Connect(&m_eventPort, "Event");
}

void Device::Close() {
    m_sensor.StopAcquisition();
    m_streamGrabber.Close();
    m_eventGrabber.Close();
    m_link.Close();
}

ISelfReliantChunkParser* Device::CreateChunkParser() { return new ChunkParser(CreateChunkNodeMap()); }

RemovalCallbackHandle Device::RegisterRemovalCallback(const Base_Callback1Body& callback) {
    return m_removalCallbacks.Register(callback);
}

bool Device::DeregisterRemovalCallback(RemovalCallbackHandle handle) { return m_removalCallbacks.Deregister(handle); }

// The port calls this under the node map's lock, which is no place to run a client's callbacks. It does so at most
// once, because it takes no more writes when the link is down.
void Device::Unplug() {
    m_link.Unplug();
    m_sensor.StopAcquisition();
    m_removalThread = std::jthread([this] {
        // A client may answer by destroying the device, so the write that brought us here must be over first.
        { const GenApi::AutoLock afterTheWrite(m_nodeMap->GetLock()); }

        // In this order, so that a client whose grab fails can already tell why.
        m_removalCallbacks.InvokeAll(this);
        m_buffers.BreakOff();
    });
}

}  // namespace Kovra::Emulator
