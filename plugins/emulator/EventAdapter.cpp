/*
 * Passes an event message from the grabber to the event features: DeliverMessage writes it to a
 * register node, and the port keeps the bytes that are read back.
 */
#include "EventAdapter.h"

#include <cinttypes>
#include <cstring>
#include <iterator>

namespace Kovra::Emulator {

void EventPort::Read(void* buffer, int64_t address, int64_t length) {
    std::memcpy(buffer, At(address, length), static_cast<size_t>(length));
}

void EventPort::Write(const void* buffer, int64_t address, int64_t length) {
    std::memcpy(At(address, length), buffer, static_cast<size_t>(length));
}

uint8_t* EventPort::At(int64_t address, int64_t length) {
    // Subtracts in place of adding address and length, which could overflow. Of 16 bytes, 8 at
    // address 8 pass, but 8 at address 12 do not, as only 4 are left.
    if (address < 0 || length < 0 || length > std::ssize(m_message) - address) {
        GENICAM_THROW(OutOfRangeException, "The event has no %" PRId64 " bytes at address %" PRId64 ".", length,
                      address);
    }
    return m_message.data() + address;
}

void EventAdapter::DeliverMessage(const uint8_t* message, size_t length) {
    if (message == nullptr || length < sizeof(ExposureEndMessage)) {
        GENICAM_THROW(InvalidArgumentException, "The event message is incomplete.");
    }
    // Nothing may follow this: a callback is free to close the camera, and so to destroy this adapter.
    if (m_data.IsValid()) {
        // A longer message is accepted, but only its first 16 bytes count.
        m_data->Set(message, sizeof(ExposureEndMessage));
    }
}

}  // namespace Kovra::Emulator
