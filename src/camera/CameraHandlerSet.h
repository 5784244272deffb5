#pragma once

#include <atomic>
#include <exception>
#include <memory>

#include <genicam/Lock.h>
#include <genicam/LockRules.h>
#include <kovra/InstantCamera.h>

#include "camera/CameraEventMetaData.h"
#include "camera/CameraLock.h"
#include "camera/EventHandlerRegistry.h"

namespace Kovra {

/// A camera's three registries of handlers, and the telling of their events. Each registry guards its list itself;
/// the locks order the changes against the events that they cause:
/// - configuration handlers are registered and told under the camera lock, which their operations take as \p held;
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

    /// \p cameraLock is only asked whether this thread holds a lock that another thread's handler may wait for.
    CameraHandlerSet(CInstantCamera& camera, const CameraLock& cameraLock)
        : m_camera(camera), m_cameraLock(cameraLock) {}

    void RegisterConfiguration(CameraLock& held, CConfigurationEventHandler* handler, ERegistrationMode mode,
                               ECleanup cleanup, Cookie cookie) KOVRA_REQUIRES(held);
    bool DeregisterConfiguration(CameraLock& held, Cookie cookie) KOVRA_REQUIRES(held);
    void TellConfigurations(CameraLock& held, void (CConfigurationEventHandler::*event)(CInstantCamera&),
                            const char* name, OnHandlerFailure onFailure) KOVRA_REQUIRES(held);
    void TellGrabError(CameraLock& held, const char* message) KOVRA_REQUIRES(held);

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

    /// Ends every registration, and refuses new ones meanwhile. Takes \p cameraLock itself.
    void Shutdown(CameraLock& cameraLock) KOVRA_EXCLUDES(m_imageHandlerLock, *m_cameraEventLock);

private:
    using ConfigurationRegistry = CEventHandlerRegistry<CConfigurationEventHandler>;
    using ImageRegistry = CEventHandlerRegistry<CImageEventHandler>;

    /// A configuration event on its way through the handlers. An event that a handler causes comes after it for every
    /// handler: the nested event first tells the rest of the handlers the events that it is nested in.
    class ConfigurationTelling {
    public:
        explicit ConfigurationTelling(ConfigurationTelling* nestedIn) : outer(nestedIn) {}
        ConfigurationTelling(const ConfigurationTelling&) = delete;
        ConfigurationTelling& operator=(const ConfigurationTelling&) = delete;

        /// Tells the handlers that have not heard the event yet.
        virtual void Finish() = 0;

        ConfigurationTelling* const outer;
        ConfigurationRegistry::Progress progress;
        // A handler's exception that ends the event for its teller, caught where a nested event finished it.
        std::exception_ptr failure;

    protected:
        ~ConfigurationTelling() = default;
    };

    /// Tells the configuration handlers, after the rest of any event that this one is nested in. Called with the
    /// camera lock held, which the rules cannot name here: the callers state it.
    template <class Operation, class... Arguments>
    void TellConfigurationsInOrder(Operation operation, const char* name, OnHandlerFailure onFailure,
                                   const Arguments&... arguments);
    /// Finishes \p telling and those that it is nested in, the outermost first.
    static void FinishTellings(ConfigurationTelling* telling);
    void Hook(const std::shared_ptr<CameraEventEntry>& entry, GenApi::INodeMap* nodeMap)
        KOVRA_REQUIRES(*m_cameraEventLock);
    /// Tells the handlers of \p ended of their end, once their calls on other threads are over, where this thread may
    /// wait for them.
    void EndImageRegistrations(ImageRegistry::Ended& ended);

    CInstantCamera& m_camera;
    const CameraLock& m_cameraLock;
    std::atomic<bool> m_isRegistrationBlocked = false;
    // Guards its list itself; the camera lock, which its callers hold, orders its changes against the events that they
    // cause.
    ConfigurationRegistry m_configurations{m_camera, m_isRegistrationBlocked};
    // The innermost configuration event under way, on the thread that holds the camera lock, which the callers of
    // TellConfigurations hold.
    ConfigurationTelling* m_telling = nullptr;
    // Makes image notifications one at a time. Image handlers run under it and may call the camera, so the camera never
    // waits for it while it holds the camera lock, but only tries it, and their registry, which guards itself, never
    // takes it at all.
    GenApi::CLock m_imageHandlerLock;
    // Guards its list itself, and is changed under no lock of the camera's.
    ImageRegistry m_imageHandlers{m_camera, m_isRegistrationBlocked};
    // Guards m_cameraEventHandlers and their hooks, and comes after the camera lock. Shared with the nodes' callbacks,
    // one of which may be on its way in when the camera goes.
    const std::shared_ptr<GenApi::CLock> m_cameraEventLock = std::make_shared<GenApi::CLock>();
    CameraEventRegistry m_cameraEventHandlers KOVRA_GUARDED_BY(*m_cameraEventLock){m_camera, m_isRegistrationBlocked};
};

}  // namespace Kovra
