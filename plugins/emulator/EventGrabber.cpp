/*
 * Queues the camera's events in a ring between Post and RetrieveEvent, under one mutex. The ring's
 * capacity doubles as the open state, and the wait object is signalled while messages are waiting.
 */
#include "EventGrabber.h"

#include <cstring>

#include <genicam/NodeMap.h>
#include <genicam/Pointer.h>

#include "Descriptions.h"

namespace Kovra::Emulator {

EventGrabber::EventGrabber(const Link& link) : m_link(link), m_nodeMap(CreateEventGrabberNodeMap()) {}

void EventGrabber::Open() {
    m_link.Require(DeviceAccessMode_Event);
    // Read before m_mutex is taken, so that the node map is not called with it held.
    const int64_t capacity = GenApi::CIntegerPtr(m_nodeMap->GetNode("NumBuffer"))->GetValue(/*verify=*/true);

    const GenApi::MutexLock lock(m_mutex);
    if (IsOpen()) {
        GENICAM_THROW(LogicalErrorException, "The event grabber is already open.");
    }
    m_messages.set_capacity(static_cast<size_t>(capacity));
}

void EventGrabber::Close() {
    const GenApi::MutexLock lock(m_mutex);
    // Drops what has not been retrieved and marks the grabber as closed, since IsOpen tests the
    // capacity.
    m_messages.set_capacity(0);
    m_eventReady.Reset();
}

bool EventGrabber::RetrieveEvent(CameraEventRecord& record) {
    const GenApi::MutexLock lock(m_mutex);
    if (m_messages.empty()) {
        return false;
    }
    record.errorCode = 0;
    std::memcpy(record.message, &m_messages.front(), sizeof(ExposureEndMessage));
    m_messages.pop_front();
    if (m_messages.empty()) {
        m_eventReady.Reset();
    }
    return true;
}

void EventGrabber::Post(const ExposureEndMessage& message) {
    const GenApi::MutexLock lock(m_mutex);
    if (IsOpen()) {
        // A full ring overwrites its oldest message: with a capacity of 2, the third event
        // replaces the first.
        m_messages.push_back(message);
        m_eventReady.Signal();
    }
}

}  // namespace Kovra::Emulator
