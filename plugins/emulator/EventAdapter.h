#pragma once

#include <array>
#include <cstdint>

#include <genicam/NodeMap.h>
#include <genicam/Pointer.h>
#include <genicam/Port.h>

#include "EventGrabber.h"

namespace Kovra::Emulator {

/// The memory on the host from which the event features read the latest message.
class EventPort final : public GenApi::CPortImpl {
public:
    void Read(void* buffer, int64_t address, int64_t length) override;
    void Write(const void* buffer, int64_t address, int64_t length) override;

private:
    uint8_t* At(int64_t address, int64_t length);

    // Guarded by the node map's lock, with which the map calls the port; the compiler cannot see that.
    std::array<uint8_t, sizeof(ExposureEndMessage)> m_message{};
};

/// Writes each message to the event port through the node map, which then takes the lock and fires the callbacks.
class EventAdapter final : public IEventAdapter {
public:
    explicit EventAdapter(GenApi::INodeMap& nodeMap) : m_data(nodeMap.GetNode("EventExposureEndData")) {}

    void DeliverMessage(const uint8_t* message, size_t length) override;

private:
    GenApi::CRegisterPtr m_data;  // Empty if the binding rules have chosen a description without the event.
};

}  // namespace Kovra::Emulator
