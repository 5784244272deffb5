#pragma once

#include <cstdint>
#include <utility>

#include <kovra/Device.h>
#include <kovra/InstantCamera.h>

namespace Kovra {

/// The device that a camera wraps, whether the camera is the one to destroy it, and which steps of its life the
/// handlers have been told of and are still to be taken. Letting go of it hands it back to the caller, who then decides
/// its end: nothing here destroys a device.
class AttachedDevice {
public:
    /// One attachment of a device: the same device attached again is another. 0 is none.
    using Attachment = uint64_t;

    /// The steps that the handlers hear of before they are taken.
    enum Step : uint8_t { Open = 1, StartGrabbing = 2, Close = 4, Detach = 8, Destroy = 16 };

    class Announcement;

    AttachedDevice() = default;
    AttachedDevice(const AttachedDevice&) = delete;
    AttachedDevice& operator=(const AttachedDevice&) = delete;

    /// Takes \p device over, which the camera is to destroy with Cleanup_Destroy. Holds nothing else at the time.
    void Hold(IKovraDevice& device, ECleanup cleanup) {
        m_device = &device;
        m_isOwned = cleanup == Cleanup_Destroy;
        m_attachment = ++m_lastAttachment;
        m_announced = 0;
    }

    /// Answers the device that was held, or null, and holds none from now on.
    IKovraDevice* LetGo() {
        m_isOwned = false;
        m_attachment = 0;
        m_announced = 0;
        return std::exchange(m_device, nullptr);
    }

    /// Null while no device is attached.
    IKovraDevice* Get() const { return m_device; }
    IKovraDevice* operator->() const { return m_device; }
    bool IsAttached() const { return m_device != nullptr; }
    bool IsOwned() const { return m_device != nullptr && m_isOwned; }

    Attachment Current() const { return m_attachment; }
    /// Whether the device of \p attachment is attached still.
    bool IsStill(Attachment attachment) const { return attachment != 0 && attachment == m_attachment; }

    /// Whether the handlers have been told of \p step, and it is still to be taken.
    bool IsAnnounced(Step step) const { return (m_announced & step) != 0; }

    /// Whether attaching \p next in its place means destroying the present device: a device that comes again is
    /// kept.
    bool MustDestroyFor(const IKovraDevice* next) const { return IsOwned() && m_device != next; }

private:
    IKovraDevice* m_device = nullptr;
    bool m_isOwned = false;
    Attachment m_attachment = 0;
    Attachment m_lastAttachment = 0;
    uint8_t m_announced = 0;
};

/// One operation's part in a step of the life of the device that it began with. The handlers hear of the step once
/// however deeply operations that take it nest: the outermost tells them, and whichever takes the step first settles
/// it. Nothing is done for a device that has gone meanwhile: whoever let go of it has told what became of it.
class AttachedDevice::Announcement {
public:
    Announcement(AttachedDevice& device, Attachment began, Step step)
        : m_device(device),
          m_began(began),
          m_step(step),
          m_isFirst(device.IsStill(began) && !device.IsAnnounced(step)) {
        if (m_isFirst) {
            m_device.m_announced |= step;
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
    bool IsPending() const { return m_device.IsStill(m_began) && m_device.IsAnnounced(m_step); }
    /// The step has been taken.
    void Settle() {
        if (m_device.IsStill(m_began)) {
            m_device.m_announced &= static_cast<uint8_t>(~m_step);
        }
    }

private:
    AttachedDevice& m_device;
    const Attachment m_began;
    const Step m_step;
    const bool m_isFirst;
};

}  // namespace Kovra
