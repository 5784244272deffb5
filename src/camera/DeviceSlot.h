#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <thread>
#include <utility>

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

    /// One attachment of a device: the same device attached again is another. 0 is none.
    using Attachment = uint64_t;

    /// The steps of a device's life that the handlers hear of before they are taken.
    enum Step : uint8_t { kOpen = 1, kStartGrabbing = 2, kClose = 4, kDetach = 8, kDestroy = 16 };

    class Announcement;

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
    bool IsOwned() const { return m_device != nullptr && m_isOwned; }
    /// Whether attaching \p next in its place means destroying the present device: a device that comes again is
    /// kept.
    bool MustDestroyFor(const IKovraDevice* next) const { return IsOwned() && m_device != next; }

    Attachment Current() const { return m_attachment; }
    /// Whether the device of \p attachment is attached still.
    bool IsStill(Attachment attachment) const { return attachment != 0 && attachment == m_attachment; }
    /// Whether the handlers have been told of \p step, and it is still to be taken.
    bool IsAnnounced(Step step) const { return (m_announced & step) != 0; }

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
    /// Whether the device has been unplugged and the handlers are still to hear of it. They hear it once, before the
    /// device goes: from whichever comes first, the watch's thread or the operation that lets go of the device.
    bool TakeRemovalToTell() { return IsRemoved() && !std::exchange(m_isRemovalTold, true); }
    /// See RemovalWatch::TakeThread.
    std::thread TakeRemovalThread() { return m_removal.TakeThread(); }

    /// Learnt once for each device.
    DeviceClass GetDeviceClass() const;
    /// What GetDeviceClass has learnt, or NotDetermined. Any thread may ask, without the camera lock.
    DeviceClass GetKnownDeviceClass() const { return m_deviceClass; }
    /// \throws RuntimeException as CheckAttached, or if the device cannot tell.
    VersionInfo GetSfncVersion();

private:
    IKovraDevice* m_device = nullptr;
    bool m_isOwned = false;
    Attachment m_attachment = 0;
    Attachment m_lastAttachment = 0;
    uint8_t m_announced = 0;
    bool m_isRemovalTold = false;
    uint32_t m_openReasons = 0;
    RemovalWatch m_removal;
    mutable std::atomic<DeviceClass> m_deviceClass = DeviceClass::NotDetermined;
    std::optional<VersionInfo> m_sfncVersion;
};

/// One operation's part in a step of the life of the device that it began with. The handlers hear of the step once
/// however deeply operations that take it nest: the outermost tells them, and whichever takes the step first settles
/// it. Nothing is done for a device that has gone meanwhile: whoever let go of it has told what became of it.
class DeviceSlot::Announcement {
public:
    Announcement(DeviceSlot& slot, Attachment began, Step step)
        : m_slot(slot), m_began(began), m_step(step), m_isFirst(slot.IsStill(began) && !slot.IsAnnounced(step)) {
        if (m_isFirst) {
            m_slot.m_announced |= step;
        }
    }
    /// A step that failed is no longer under way.
    ~Announcement() {
        if (m_isFirst) {
            Settle();
        }
    }
    Announcement(const Announcement&) = delete;
    Announcement& operator=(const Announcement&) = delete;

    /// Whether this operation is the one to tell the handlers that the step is to be taken.
    bool IsFirst() const { return m_isFirst; }
    /// Whether the step is still to be taken, on the device that this operation began with.
    bool IsPending() const { return m_slot.IsStill(m_began) && m_slot.IsAnnounced(m_step); }
    /// The step has been taken.
    void Settle() {
        if (m_slot.IsStill(m_began)) {
            m_slot.m_announced &= static_cast<uint8_t>(~m_step);
        }
    }

private:
    DeviceSlot& m_slot;
    const Attachment m_began;
    const Step m_step;
    const bool m_isFirst;
};

}  // namespace Kovra
