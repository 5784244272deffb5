#pragma once

#include <atomic>
#include <exception>
#include <memory>

#include <genicam/Lock.h>
#include <kovra/InstantCamera.h>

#include "camera/CameraEventMetaData.h"
#include "camera/DeviceQueries.h"
#include "camera/EventHandlerRegistry.h"

/// Tells the configuration handlers an event that takes only the camera: TELL_CONFIGURATIONS(OnOpen, Rethrow).
#define TELL_CONFIGURATIONS(event, onFailure) \
    TellConfigurations(&CConfigurationEventHandler::event, #event, OnHandlerFailure::onFailure)

namespace Kovra {

/// The camera's three registries of handlers, and the telling of their events. Each registry guards its list itself;
/// the locks here order the changes against the events that they cause.
class CameraHandlers : public DeviceQueries {
public:
    void RegisterConfiguration(CConfigurationEventHandler* handler, ERegistrationMode mode, ECleanup cleanup,
                               Cookie cookie);
    void RegisterImageEventHandler(CImageEventHandler* handler, ERegistrationMode mode, ECleanup cleanup,
                                   Cookie cookie);
    void RegisterCameraEventHandler(CCameraEventHandler* handler, CCameraEventMetaData event, ERegistrationMode mode,
                                    ECleanup cleanup, Cookie cookie);
    bool DeregisterConfiguration(Cookie cookie);
    bool DeregisterImageEventHandler(Cookie cookie);
    bool DeregisterCameraEventHandler(Cookie cookie, const gcstring& nodeName);
    void ShutdownEventHandlers();

protected:
    using DeviceQueries::DeviceQueries;

    void TellConfigurations(void (CConfigurationEventHandler::*event)(CInstantCamera&), const char* name,
                            OnHandlerFailure onFailure) KOVRA_REQUIRES(m_lock);
    void TellGrabError(const char* message) KOVRA_REQUIRES(m_lock);
    void TellImageHandlers(const CGrabResultPtr& grabResult) KOVRA_EXCLUDES(m_lock, m_imageHandlerLock);
    /// Hooks the camera-event handlers to the open device's node map, and unhooks them.
    void HookCameraEvents() KOVRA_REQUIRES(m_lock) KOVRA_EXCLUDES(*m_cameraEventLock);
    void UnhookCameraEvents() KOVRA_REQUIRES(m_lock) KOVRA_EXCLUDES(*m_cameraEventLock);

private:
    using ConfigurationRegistry = CEventHandlerRegistry<CConfigurationEventHandler>;
    using ImageRegistry = CEventHandlerRegistry<CImageEventHandler>;
    using CameraEventRegistry = CEventHandlerRegistry<CCameraEventHandler>;
    using CameraEventEntry = CameraEventRegistry::Entry;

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

    /// Tells the configuration handlers, after the rest of any event that this one is nested in.
    template <class Operation, class... Arguments>
    void TellConfigurationsInOrder(Operation operation, const char* name, OnHandlerFailure onFailure,
                                   const Arguments&... arguments) KOVRA_REQUIRES(m_lock);
    /// Finishes \p telling and those that it is nested in, the outermost first.
    static void FinishTellings(ConfigurationTelling* telling);
    void HookCameraEvent(const std::shared_ptr<CameraEventEntry>& entry) KOVRA_REQUIRES(m_lock, *m_cameraEventLock);
    /// Tells the handlers of \p ended of their end, once their calls on other threads are over, where this thread may
    /// wait for them.
    void EndImageRegistrations(ImageRegistry::Ended& ended);

    std::atomic<bool> m_isRegistrationBlocked = false;
    // Guards its list itself; the camera lock orders its changes against the events that they cause.
    ConfigurationRegistry m_configurations KOVRA_GUARDED_BY(m_lock){m_owner, m_isRegistrationBlocked};
    // The innermost configuration event under way, on the thread that holds the camera lock.
    ConfigurationTelling* m_telling KOVRA_GUARDED_BY(m_lock) = nullptr;
    // Makes image notifications one at a time. Image handlers run under it and may call the camera, so the camera never
    // waits for it while it holds the camera lock, but only tries it, and their registry, which guards itself, never
    // takes it at all.
    GenApi::CLock m_imageHandlerLock;
    // Guards its list itself, and is changed under no lock of the camera's.
    ImageRegistry m_imageHandlers{m_owner, m_isRegistrationBlocked};
    // Guards m_cameraEventHandlers and their hooks, and comes after the camera lock. Shared with the nodes' callbacks,
    // one of which may be on its way in when the camera goes.
    const std::shared_ptr<GenApi::CLock> m_cameraEventLock = std::make_shared<GenApi::CLock>();
    CameraEventRegistry m_cameraEventHandlers KOVRA_GUARDED_BY(*m_cameraEventLock){m_owner, m_isRegistrationBlocked};
};

}  // namespace Kovra
