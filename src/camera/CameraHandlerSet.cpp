#include "camera/CameraHandlerSet.h"

#include <utility>

#include "camera/CameraLog.h"

namespace Kovra {
namespace {

/// Takes a lock for the scope, or only tries to where the thread must not wait for it.
class ImageNotification {
public:
    /// Unchecked: whether the lock is held depends on \p mayWait, which the rules cannot follow.
    KOVRA_NO_LOCK_RULES ImageNotification(GenApi::CLock& lock, bool mayWait)
        : m_lock(lock), m_isLocked(mayWait ? (lock.Lock(), true) : lock.TryLock()) {}
    KOVRA_NO_LOCK_RULES ~ImageNotification() {
        if (m_isLocked) {
            m_lock.Unlock();
        }
    }
    ImageNotification(const ImageNotification&) = delete;
    ImageNotification& operator=(const ImageNotification&) = delete;

private:
    GenApi::CLock& m_lock;
    const bool m_isLocked;
};

}  // namespace

// Image handlers.

void CameraHandlerSet::RegisterImageEventHandler(CImageEventHandler* handler, ERegistrationMode mode, ECleanup cleanup,
                                                 Cookie cookie) {
    ImageRegistry::Ended replaced;
    const std::shared_ptr<ImageRegistry::Entry> entry =
        m_imageHandlers.Add(handler, mode, cleanup, cookie, {}, replaced);
    EndImageRegistrations(replaced);
    if (entry) {
        entry->SetRegistered();
    }
}

bool CameraHandlerSet::DeregisterImageEventHandler(Cookie cookie) {
    ImageRegistry::Ended ended;
    const bool found = m_imageHandlers.Deregister(ImageRegistry::HasCookie(cookie), ended);
    EndImageRegistrations(ended);
    return found;
}

void CameraHandlerSet::EndImageRegistrations(ImageRegistry::Ended& ended) {
    // A call on another thread may be waiting for a lock that this thread holds; it may then still be finishing.
    if (!m_cameraLock.MayBeAwaitedByAnotherThread()) {
        ended.AwaitCalls();
    }
    ended.EndAll();
}

void CameraHandlerSet::TellImageHandlers(const CGrabResultPtr& grabResult) {
    // One notification at a time. But a thread that holds the camera lock, as a retrieval inside a configuration
    // handler does, must not wait for another thread's notification, whose handlers may be waiting for that lock.
    const ImageNotification notification(m_imageHandlerLock, !m_cameraLock.MayBeAwaitedByAnotherThread());
    if (const auto skipped = static_cast<size_t>(grabResult->GetNumberOfSkippedImages()); skipped > 0) {
        m_imageHandlers.NotifyEventHandlers(&CImageEventHandler::OnImagesSkipped, "OnImagesSkipped",
                                            OnHandlerFailure::Rethrow, skipped);
    }
    m_imageHandlers.NotifyEventHandlers(&CImageEventHandler::OnImageGrabbed, "OnImageGrabbed",
                                        OnHandlerFailure::Rethrow, grabResult);
}

// Camera-event handlers.

auto CameraHandlerSet::AddCameraEventHandler(CCameraEventHandler* handler, CCameraEventMetaData event,
                                             ERegistrationMode mode, ECleanup cleanup, Cookie cookie)
    -> std::shared_ptr<CameraEventEntry> {
    CameraEventRegistry::Ended ended;
    const GenApi::AutoLock lock(*m_cameraEventLock);
    return m_cameraEventHandlers.Add(handler, mode, cleanup, cookie, std::move(event), ended);
}

void CameraHandlerSet::HookCameraEvent(CameraLock& /*held*/, const std::shared_ptr<CameraEventEntry>& entry,
                                       GenApi::INodeMap* nodeMap) {
    const GenApi::AutoLock lock(*m_cameraEventLock);
    // Another thread may have ended the registration, or hooked it when it opened the device.
    if (entry->GetHandler() != nullptr) {
        Hook(entry, nodeMap);
    }
}

void CameraHandlerSet::Withdraw(const std::shared_ptr<CameraEventEntry>& entry) {
    CameraEventRegistry::Ended ended;
    const GenApi::AutoLock lock(*m_cameraEventLock);
    m_cameraEventHandlers.Remove(entry, ended);
}

bool CameraHandlerSet::DeregisterCameraEventHandler(Cookie cookie, const gcstring& nodeName) {
    CameraEventRegistry::Ended ended;
    const GenApi::AutoLock lock(*m_cameraEventLock);
    return m_cameraEventHandlers.Deregister(
        [&](CameraEventEntry& entry) {
            return entry.GetCookie() == cookie && entry.GetMetaData().nodeName == nodeName;
        },
        ended);
}

void CameraHandlerSet::Hook(const std::shared_ptr<CameraEventEntry>& entry, GenApi::INodeMap* nodeMap) {
    // Another thread may be on its way into this callback when it is unhooked, even when the camera is destroyed.
    auto callback = [&camera = m_camera, eventLock = m_cameraEventLock, weak = std::weak_ptr(entry)](GenApi::INode*) {
        const GenApi::AutoLock lock(*eventLock);
        const std::shared_ptr<CameraEventEntry> hooked = weak.lock();
        if (hooked && hooked->GetMetaData().node != nullptr) {
            CameraEventRegistry::Notify(camera, *hooked, &CCameraEventHandler::OnCameraEvent, "OnCameraEvent",
                                        OnHandlerFailure::GoOn, hooked->GetMetaData().userProvidedId,
                                        hooked->GetMetaData().node);
        }
    };
    entry->GetMetaData().Hook(nodeMap, std::move(callback));
}

void CameraHandlerSet::HookCameraEvents(CameraLock& /*held*/, GenApi::INodeMap* nodeMap) {
    const GenApi::AutoLock lock(*m_cameraEventLock);
    m_cameraEventHandlers.ForEach([&](const auto& entry) KOVRA_REQUIRES(*m_cameraEventLock) { Hook(entry, nodeMap); });
}

void CameraHandlerSet::UnhookCameraEvents(CameraLock& /*held*/) {
    const GenApi::AutoLock lock(*m_cameraEventLock);
    m_cameraEventHandlers.ForEach([](const auto& entry) { entry->GetMetaData().Unhook(); });
}

void CameraHandlerSet::Shutdown() {
    RunGuarded("deregistering all image event handlers", [&] {
        ImageRegistry::Ended ended;
        m_imageHandlers.Clear(ended);
        EndImageRegistrations(ended);
    });
    RunGuarded("deregistering all camera event handlers", [&] {
        CameraEventRegistry::Ended ended;
        const GenApi::AutoLock lock(*m_cameraEventLock);
        m_cameraEventHandlers.Clear(ended);
    });
}

}  // namespace Kovra
