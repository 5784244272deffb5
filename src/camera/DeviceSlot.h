#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <thread>

#include <kovra/Device.h>
#include <kovra/InstantCamera.h>

#include "camera/RemovalWatch.h"

namespace Kovra {

/// The device that a camera wraps: whether the camera is the one to destroy it, why it is open, whether it was
/// unplugged, and what the camera has learnt of it. Letting go of it hands it back to the caller, who then decides its
/// end: nothing here destroys a device.
///
/// The camera calls it under the camera lock; see RemovalWatch for the threads that reach its watch.
class DeviceSlot {
public:
    enum class DeviceClass { GigE, CameraLink, Usb, GenTl, Other, NotDetermined };

    /// Why the device is open. It is closed with the grab that opened it, unless the client has opened it too.
    enum OpenReason : uint32_t { kOpenedByClient = 1, kOpenedForGrabbing = 2 };

    /// \p onRemoved: see RemovalWatch.
    DeviceSlot(const CInstantCamera& camera, std::function<void()> onRemoved);
    DeviceSlot(const DeviceSlot&) = delete;
    DeviceSlot& operator=(const DeviceSlot&) = delete;

    /// Takes \p device over, which the camera is to destroy with Cleanup_Destroy. Holds nothing else at the time.
    void Hold(IKovraDevice& device, ECleanup cleanup);
    /// Answers the device that was held, or null, holds none from now on, and forgets all that was learnt of it.
    IKovraDevice* LetGo();

    /// Null while no device is attached.
    IKovraDevice* Get() const { return m_device; }
    IKovraDevice* operator->() const { return m_device; }
    bool IsAttached() const { return m_device != nullptr; }
    bool IsOwned() const { return m_device != nullptr && m_isOwned; }
    /// Whether attaching \p next in its place means destroying the present device: a device that comes again is
    /// kept.
    bool MustDestroyFor(const IKovraDevice* next) const { return IsOwned() && m_device != next; }

    /// \throws RuntimeException without a device, or once it has been unplugged.
    IKovraDevice& CheckAttached() const;
    /// Asks the device; false without one, and where asking fails, which is logged.
    bool IsOpen() const;

    /// Replaces the reasons with \p reason.
    void SetOpenReason(OpenReason reason) { m_openReasons = reason; }
    void AddOpenReason(OpenReason reason) { m_openReasons |= reason; }
    /// Answers whether any other reason is left.
    bool DropOpenReason(OpenReason reason) { return (m_openReasons &= ~reason) != 0; }
    void ClearOpenReasons() { m_openReasons = 0; }

    /// Watches the held device for its removal, and stops.
    void WatchForRemoval() { m_removal.Watch(*m_device); }
    void StopWatchingForRemoval() {
        if (m_device != nullptr) {
            m_removal.Unwatch(*m_device);
        }
    }
    bool IsRemoved() const { return m_removal.IsRemoved(); }
    /// See RemovalWatch::TakeThread.
    std::thread TakeRemovalThread() { return m_removal.TakeThread(); }

    /// Learnt once for each device.
    DeviceClass GetDeviceClass() const;
    /// \throws RuntimeException as CheckAttached, or if the device cannot tell.
    VersionInfo GetSfncVersion();

private:
    IKovraDevice* m_device = nullptr;
    bool m_isOwned = false;
    uint32_t m_openReasons = 0;
    RemovalWatch m_removal;
    mutable DeviceClass m_deviceClass = DeviceClass::NotDetermined;
    std::optional<VersionInfo> m_sfncVersion;
};

}  // namespace Kovra
