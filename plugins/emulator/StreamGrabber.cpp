#include "StreamGrabber.h"

#include <genicam/NodeMap.h>

#include "Descriptions.h"

namespace Kovra::Emulator {

StreamGrabber::StreamGrabber(const Link& link, BufferQueue& buffers, Sensor& sensor)
    : m_link(link),
      m_buffers(buffers),
      m_sensor(sensor),
      m_nodeMap(CreateStreamGrabberNodeMap()),
      m_maxNumBuffer(m_nodeMap->GetNode("MaxNumBuffer")),
      m_maxBufferSize(m_nodeMap->GetNode("MaxBufferSize")),
      m_grabPrepared(m_nodeMap->GetNode("GrabPrepared")) {}

void StreamGrabber::Open() {
    m_link.Require(DeviceAccessMode_Stream);
    if (m_isOpen.exchange(true)) {
        GENICAM_THROW(LogicalErrorException, "The stream grabber is already open.");
    }
}

void StreamGrabber::Close() {
    m_isOpen = false;
    FinishGrab();
}

void StreamGrabber::PrepareGrab() {
    if (!m_isOpen) {
        GENICAM_THROW(LogicalErrorException, "The stream grabber is not open.");
    }
    constexpr bool kVerify = true;
    m_buffers.Prepare(static_cast<size_t>(m_maxNumBuffer->GetValue(kVerify)),
                      static_cast<size_t>(m_maxBufferSize->GetValue(kVerify)));
    m_grabPrepared->SetValue(1);
}

void StreamGrabber::FinishGrab() {
    m_buffers.Finish();
    m_grabPrepared->SetValue(0);
}

void StreamGrabber::StartStreaming() {
    m_link.Require(DeviceAccessMode_Stream);
    m_buffers.StartStreaming();
    m_sensor.OnBufferAvailable();
}

void StreamGrabber::QueueBuffer(BufferHandle handle, const void* context) {
    if (m_buffers.Queue(handle, context)) {
        m_sensor.OnBufferAvailable();
    }
}

}  // namespace Kovra::Emulator
