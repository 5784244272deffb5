#include "camera/InstantCameraQueuePort.h"

#include <cstring>

namespace Kovra {
namespace {

// As in runtime/resources/InstantCameraParams.xml.
constexpr int64_t kNumQueuedBuffers = 0x10;
constexpr int64_t kNumReadyBuffers = 0x20;
constexpr int64_t kNumEmptyBuffers = 0x30;
constexpr int64_t kOutputQueueSize = 0x40;

}  // namespace

void CInstantCameraQueuePort::Read(void* buffer, int64_t address, int64_t length) {
    const auto value = static_cast<uint32_t>(ValueAt(address));
    if (length != sizeof(value)) {
        GENICAM_THROW(RuntimeException, "Invalid buffer size while reading from instant camera queue port.");
    }
    std::memcpy(buffer, &value, sizeof(value));
}

void CInstantCameraQueuePort::Write(const void* buffer, int64_t address, int64_t length) {
    uint32_t value = 0;
    if (length != sizeof(value)) {
        GENICAM_THROW(RuntimeException, "Invalid buffer size while writing to instant camera queue port.");
    }
    if (address != kOutputQueueSize) {
        GENICAM_THROW(RuntimeException, "Invalid address while while writing to instant camera queue port.");
    }
    std::memcpy(&value, buffer, sizeof(value));
    m_engine.SetOutputQueueSize(value);
}

size_t CInstantCameraQueuePort::ValueAt(int64_t address) const {
    switch (address) {
        case kNumQueuedBuffers: return m_engine.GetQueuedCount();
        case kNumReadyBuffers: return m_engine.GetReadyCount();
        case kNumEmptyBuffers: return m_engine.GetEmptyBufferCount();
        case kOutputQueueSize: return m_engine.GetOutputQueueSize();
        default: GENICAM_THROW(RuntimeException, "Invalid address while reading from instant camera queue port.");
    }
}

}  // namespace Kovra
