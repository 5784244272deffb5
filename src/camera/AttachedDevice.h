#pragma once

#include <utility>

#include <kovra/Device.h>
#include <kovra/InstantCamera.h>

namespace Kovra {

/// The device that a camera wraps, and whether the camera is the one to destroy it. Letting go of it hands it back
/// to the caller, who then decides its end: nothing here destroys a device.
class AttachedDevice {
public:
    AttachedDevice() = default;
    AttachedDevice(const AttachedDevice&) = delete;
    AttachedDevice& operator=(const AttachedDevice&) = delete;

    /// Takes \p device over, which the camera is to destroy with Cleanup_Destroy. Holds nothing else at the time.
    void Hold(IKovraDevice& device, ECleanup cleanup) {
        m_device = &device;
        m_isOwned = cleanup == Cleanup_Destroy;
    }

    /// Answers the device that was held, or null, and holds none from now on.
    IKovraDevice* LetGo() {
        m_isOwned = false;
        return std::exchange(m_device, nullptr);
    }

    /// Null while no device is attached.
    IKovraDevice* Get() const { return m_device; }
    IKovraDevice* operator->() const { return m_device; }
    bool IsAttached() const { return m_device != nullptr; }
    bool IsOwned() const { return m_device != nullptr && m_isOwned; }

    /// Whether attaching \p next in its place means destroying the present device: a device that comes again is
    /// kept.
    bool MustDestroyFor(const IKovraDevice* next) const { return IsOwned() && m_device != next; }

private:
    IKovraDevice* m_device = nullptr;
    bool m_isOwned = false;
};

}  // namespace Kovra
