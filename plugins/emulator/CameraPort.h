#pragma once

#include <cstdint>
#include <functional>

#include <genicam/Port.h>

#include "BufferQueue.h"
#include "Link.h"
#include "Sensor.h"

namespace Kovra::Emulator {

/// The camera's registers, of eight bytes each, which descriptions/Camera.xml turns into features. The node map calls
/// it with its lock held, so its operations never overlap.
///
/// Like a real camera it checks each write itself: a client can switch the node map's checks off, and the binding rules
/// can put any description in front of it.
class CameraPort final : public GenApi::CPortImpl {
public:
    /// \p reset is what DeviceReset does.
    CameraPort(const Link& link, Sensor& sensor, const BufferQueue& buffers, std::function<void()> reset);

    /// Not available while the device is closed or unplugged; read-only without control access.
    GenApi::EAccessMode GetAccessMode() const override;

    void Read(void* buffer, int64_t address, int64_t length) override;
    void Write(const void* buffer, int64_t address, int64_t length) override;

private:
    enum class Register : int64_t;

    int64_t ReadRegister(Register address) const;
    void WriteRegister(Register address, int64_t value);
    void WriteSetting(Register address, int64_t value);

    const Link& m_link;
    Sensor& m_sensor;
    const BufferQueue& m_buffers;
    const std::function<void()> m_reset;
};

}  // namespace Kovra::Emulator
