/*
 * Turns eight-byte register accesses from the node map into queries and commands for the sensor,
 * the link and the buffer queue. Read and Write check the length and the link, then move the value
 * through an int64_t and choose the action by address. No register has storage here: a read is
 * answered from a copy of the sensor's settings or from live state, while a write runs a command
 * or changes one field of such a copy. That copy goes back to the sensor only after it has passed
 * the checks as a whole.
 */
#include "CameraPort.h"

#include <bit>
#include <cinttypes>
#include <cstring>
#include <utility>

namespace Kovra::Emulator {

// Byte addresses, eight apart because each register is one int64_t. A new one needs a case in
// ReadRegister, WriteRegister or WriteSetting; without it, the default branches refuse the
// address.
enum class CameraPort::Register : int64_t {
    DeviceReset = 0x00,
    Width = 0x08,
    Height = 0x10,
    PixelFormat = 0x18,
    ChunkModeActive = 0x20,
    GenDCStreamingMode = 0x28,
    PayloadSize = 0x30,
    TLParamsLocked = 0x38,
    AcquisitionMode = 0x40,
    AcquisitionStart = 0x48,
    AcquisitionStop = 0x50,
    AcquisitionFrameRateEnable = 0x58,
    AcquisitionFrameRate = 0x60,
    Status = 0x68,
    TriggerMode = 0x70,
    TriggerSoftware = 0x78,
    EventNotification = 0x80,
};

namespace {

// Bits of Status, which are combined: an active acquisition that waits for a trigger reads as 1 |
// 2 = 3.
constexpr int64_t kStatusAcquisitionActive = 1;
constexpr int64_t kStatusFrameTriggerWait = 2;

void RequireWholeRegister(int64_t length) {
    if (length != sizeof(int64_t)) {
        GENICAM_THROW(InvalidArgumentException, "A register of the camera has 8 bytes, not %" PRId64 ".", length);
    }
}

[[noreturn]] void RefuseAddress(const char* access, int64_t address) {
    GENICAM_THROW(AccessException, "The camera has no %s register at address 0x%" PRIX64 ".", access, address);
}

[[noreturn]] void RefuseValue() { GENICAM_THROW(OutOfRangeException, "The camera does not support this value."); }

// The range check comes first because the cast alone would drop the upper half: 0x100000280 would
// pass as 0x280, which is 640.
int32_t Narrow(int64_t value) {
    if (!std::in_range<int32_t>(value)) {
        RefuseValue();
    }
    return static_cast<int32_t>(value);
}

// Refuses 2, say, in place of taking it as true, so a flag reads back as the number that was
// written.
bool ToFlag(int64_t value) {
    if (value != 0 && value != 1) {
        RefuseValue();
    }
    return value == 1;
}

}  // namespace

CameraPort::CameraPort(const Link& link, Sensor& sensor, const BufferQueue& buffers, std::function<void()> reset)
    : m_link(link), m_sensor(sensor), m_buffers(buffers), m_reset(std::move(reset)) {}

GenApi::EAccessMode CameraPort::GetAccessMode() const {
    // An unplugged link still reports the modes it was opened with, so the modes alone would not
    // show that the camera is gone.
    if (!m_link.IsUp()) {
        return GenApi::NA;
    }
    return m_link.GetModes().test(DeviceAccessMode_Control) ? GenApi::RW : GenApi::RO;
}

void CameraPort::Read(void* buffer, int64_t address, int64_t length) {
    RequireWholeRegister(length);
    // Any open mode will do for reading, so no particular one is required, unlike in Write.
    if (!m_link.IsUp()) {
        GENICAM_THROW(AccessException, "The device is closed, or its camera has been unplugged.");
    }
    // Any address survives the cast, since the enum is based on int64_t. Unknown ones end in the
    // default branch of the switch.
    const int64_t value = ReadRegister(static_cast<Register>(address));
    std::memcpy(buffer, &value, sizeof(value));
}

void CameraPort::Write(const void* buffer, int64_t address, int64_t length) {
    RequireWholeRegister(length);
    m_link.Require(DeviceAccessMode_Control);
    int64_t value = 0;
    std::memcpy(&value, buffer, sizeof(value));
    WriteRegister(static_cast<Register>(address), value);
}

// Commands such as AcquisitionStart have no case here, so reading them throws.
int64_t CameraPort::ReadRegister(Register address) const {
    const Settings settings = m_sensor.GetSettings();
    switch (address) {
        case Register::Width: return settings.format.width;
        case Register::Height: return settings.format.height;
        case Register::PixelFormat: return settings.format.pixelType;
        case Register::ChunkModeActive: return settings.format.hasChunks;
        case Register::GenDCStreamingMode: return settings.format.isGenDC;
        case Register::PayloadSize: return static_cast<int64_t>(settings.format.PayloadSize());
        case Register::TLParamsLocked: return m_buffers.IsPrepared();
        case Register::AcquisitionMode: return settings.isSingleFrame;
        case Register::AcquisitionFrameRateEnable: return settings.hasFixedRate;
        // Carries the bits of the double, not a rounded number: 30.0 reads as 0x403E000000000000.
        // WriteSetting reverses this.
        case Register::AcquisitionFrameRate: return std::bit_cast<int64_t>(settings.frameRate);
        case Register::TriggerMode: return settings.isTriggered;
        case Register::EventNotification: return settings.sendsEvents;
        case Register::Status:
            return (m_sensor.IsAcquiring() ? kStatusAcquisitionActive : 0) |
                   (m_sensor.IsWaitingForTrigger() ? kStatusFrameTriggerWait : 0);
        default: RefuseAddress("readable", static_cast<int64_t>(address));
    }
}

// Commands ignore the value, so writing 0 to AcquisitionStart starts the sensor too. Every other
// address is taken for a setting.
void CameraPort::WriteRegister(Register address, int64_t value) {
    switch (address) {
        case Register::DeviceReset: m_reset(); break;
        case Register::AcquisitionStart: m_sensor.StartAcquisition(); break;
        case Register::AcquisitionStop: m_sensor.StopAcquisition(); break;
        case Register::TriggerSoftware: m_sensor.Trigger(); break;
        default: WriteSetting(address, value);
    }
}

void CameraPort::WriteSetting(Register address, int64_t value) {
    const Settings before = m_sensor.GetSettings();
    Settings settings = before;
    switch (address) {
        // A negative number passes Narrow and turns into a huge one, -1 into 4294967295, so the
        // verdict on the size is left to IsSupported.
        case Register::Width: settings.format.width = static_cast<uint32_t>(Narrow(value)); break;
        case Register::Height: settings.format.height = static_cast<uint32_t>(Narrow(value)); break;
        case Register::PixelFormat: settings.format.pixelType = static_cast<EPixelType>(Narrow(value)); break;
        case Register::ChunkModeActive: settings.format.hasChunks = ToFlag(value); break;
        case Register::GenDCStreamingMode: settings.format.isGenDC = ToFlag(value); break;
        case Register::AcquisitionMode: settings.isSingleFrame = ToFlag(value); break;
        case Register::AcquisitionFrameRateEnable: settings.hasFixedRate = ToFlag(value); break;
        case Register::AcquisitionFrameRate: settings.frameRate = std::bit_cast<double>(value); break;
        case Register::TriggerMode: settings.isTriggered = ToFlag(value); break;
        case Register::EventNotification: settings.sendsEvents = ToFlag(value); break;
        // Registers that can only be read, such as PayloadSize and Status, end here as well.
        default: RefuseAddress("writable", static_cast<int64_t>(address));
    }
    // Judges all settings together, because a value may be fine by itself but not in combination
    // with the others.
    if (!settings.IsSupported()) {
        RefuseValue();
    }
    // Compares whole formats, so writing the current width again passes even during a grab, and
    // settings outside the format, such as the frame rate, can still change.
    if (settings.format != before.format && m_buffers.IsPrepared()) {
        GENICAM_THROW(AccessException, "The image format cannot change during a grab.");
    }
    m_sensor.SetSettings(settings);
}

}  // namespace Kovra::Emulator
