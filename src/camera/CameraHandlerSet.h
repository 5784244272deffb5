#pragma once

#include <atomic>
#include <memory>

#include <genicam/Lock.h>
#include <genicam/LockRules.h>
#include <kovra/InstantCamera.h>

#include "camera/CameraEventMetaData.h"
#include "camera/CameraLock.h"
#include "camera/EventHandlerRegistry.h"

namespace Kovra {

/// A camera's image and camera-event handlers, and the telling of their events; the configuration handlers are a part
/// of their own (ConfigurationHandlers). Each registry guards its list itself; the locks order the changes against the
/// events that they cause:
/// - image handlers are told one call at a time under the image-handler lock, which comes before the camera lock, and
///   their registry takes no lock of the camera's, so that no change of it waits for a handler that runs; but the end
///   of a registration waits for the handler's calls on other threads, so that it may then be deleted, unless this
///   thread holds a lock that such a call may be waiting for;
/// - camera-event handlers are registered, hooked and told under the camera-event lock, which comes after the camera
///   lock.
/// No handler is told under a lock that a change took, since it may call the camera.
class CameraHandlerSet {
public:
    using CameraEventRegistry = CEventHandlerRegistry<CCameraEventHandler>;
    using CameraEventEntry = CameraEventRegistry::Entry;

    /// \p cameraLock is only asked whether this thread holds a lock that another thread's handler may wait for. While
    /// \p isRegistrationBlocked is set, a registration ends before it begins.
    CameraHandlerSet(CInstantCamera& camera, const CameraLock& cameraLock,
                     const std::atomic<bool>& isRegistrationBlocked)
        : m_camera(camera),
          m_cameraLock(cameraLock),
          m_imageHandlers(camera, isRegistrationBlocked),
          m_cameraEventHandlers(camera, isRegistrationBlocked) {}

    void RegisterImageEventHandler(CImageEventHandler* handler, ERegistrationMode mode, ECleanup cleanup,
                                   Cookie cookie);
    bool DeregisterImageEventHandler(Cookie cookie);
    void TellImageHandlers(const CGrabResultPtr& grabResult) KOVRA_EXCLUDES(m_imageHandlerLock);
    /// For the camera to state the order of its locks.
    const GenApi::CLock& ImageHandlerLock() const KOVRA_RETURN_CAPABILITY(m_imageHandlerLock) {
        return m_imageHandlerLock;
    }

    /// Lists a registration without telling its handler, and answers it if it is to be hooked and told: then call
    /// HookCameraEvent if the device is open, and Announce, or Withdraw it.
    std::shared_ptr<CameraEventEntry> AddCameraEventHandler(CCameraEventHandler* handler, CCameraEventMetaData event,
                                                            ERegistrationMode mode, ECleanup cleanup, Cookie cookie)
        KOVRA_EXCLUDES(*m_cameraEventLock);
    /// Hooks \p entry to \p nodeMap, the open device's, unless it has ended meanwhile.
    void HookCameraEvent(CameraLock& held, const std::shared_ptr<CameraEventEntry>& entry, GenApi::INodeMap* nodeMap)
        KOVRA_REQUIRES(held) KOVRA_EXCLUDES(*m_cameraEventLock);
    static void Announce(CameraEventEntry& entry) { entry.SetRegistered(); }
    void Withdraw(const std::shared_ptr<CameraEventEntry>& entry) KOVRA_EXCLUDES(*m_cameraEventLock);
    bool DeregisterCameraEventHandler(Cookie cookie, const gcstring& nodeName) KOVRA_EXCLUDES(*m_cameraEventLock);
    /// Hooks the camera-event handlers to the open device's node map, and unhooks them.
    void HookCameraEvents(CameraLock& held, GenApi::INodeMap* nodeMap) KOVRA_REQUIRES(held)
        KOVRA_EXCLUDES(*m_cameraEventLock);
    void UnhookCameraEvents(CameraLock& held) KOVRA_REQUIRES(held) KOVRA_EXCLUDES(*m_cameraEventLock);

    /// Ends every registration.
    void Shutdown() KOVRA_EXCLUDES(m_imageHandlerLock, *m_cameraEventLock);

private:
    using ImageRegistry = CEventHandlerRegistry<CImageEventHandler>;

    void Hook(const std::shared_ptr<CameraEventEntry>& entry, GenApi::INodeMap* nodeMap)
        KOVRA_REQUIRES(*m_cameraEventLock);
    /// Tells the handlers of \p ended of their end, once their calls on other threads are over, where this thread may
    /// wait for them.
    void EndImageRegistrations(ImageRegistry::Ended& ended);

    CInstantCamera& m_camera;
    const CameraLock& m_cameraLock;
    // Makes image notifications one at a time. Image handlers run under it and may call the camera, so the camera never
    // waits for it while it holds the camera lock, but only tries it, and their registry, which guards itself, never
    // takes it at all.
    GenApi::CLock m_imageHandlerLock;
    // Guards its list itself, and is changed under no lock of the camera's.
    ImageRegistry m_imageHandlers;
    // Guards m_cameraEventHandlers and their hooks, and comes after the camera lock. Shared with the nodes' callbacks,
    // one of which may be on its way in when the camera goes.
    const std::shared_ptr<GenApi::CLock> m_cameraEventLock = std::make_shared<GenApi::CLock>();
    CameraEventRegistry m_cameraEventHandlers KOVRA_GUARDED_BY(*m_cameraEventLock);
};

}  // namespace Kovra
