#include "camera/CameraHandlerSet.h"

#include <tuple>
#include <utility>

#include "camera/CameraLog.h"

namespace Kovra {
namespace {

auto HasCookie(Cookie cookie) {
    return [cookie](const auto& entry) { return entry.GetCookie() == cookie; };
}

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

// Configuration handlers.

void CameraHandlerSet::RegisterConfiguration(CameraLock& /*held*/, CConfigurationEventHandler* handler,
                                             ERegistrationMode mode, ECleanup cleanup, Cookie cookie) {
    m_configurations.Register(handler, mode, cleanup, cookie);
}

bool CameraHandlerSet::DeregisterConfiguration(CameraLock& /*held*/, Cookie cookie) {
    ConfigurationRegistry::Ended ended;
    return m_configurations.Deregister(HasCookie(cookie), ended);
}

void CameraHandlerSet::TellConfigurations(CameraLock& /*held*/,
                                          void (CConfigurationEventHandler::*event)(CInstantCamera&), const char* name,
                                          OnHandlerFailure onFailure) {
    CAMERA_LOG(Notice, &m_camera, "%s", name);
    TellConfigurationsInOrder(event, name, onFailure);
}

void CameraHandlerSet::TellGrabError(CameraLock& /*held*/, const char* message) {
    TellConfigurationsInOrder(&CConfigurationEventHandler::OnGrabError, "OnGrabError", OnHandlerFailure::GoOn, message);
}

template <class Operation, class... Arguments>
void CameraHandlerSet::TellConfigurationsInOrder(Operation operation, const char* name, OnHandlerFailure onFailure,
                                                 const Arguments&... arguments) {
    // Only the thread that holds the camera lock tells these events, so the events under way are its own.
    FinishTellings(m_telling);
    class Telling final : public ConfigurationTelling {
    public:
        Telling(ConfigurationTelling* nestedIn, const ConfigurationRegistry& registry, Operation operation,
                const char* name, OnHandlerFailure onFailure, const Arguments&... arguments)
            : ConfigurationTelling(nestedIn),
              m_registry(registry),
              m_operation(operation),
              m_name(name),
              m_onFailure(onFailure),
              m_arguments(arguments...) {}

        void Finish() override {
            std::apply(
                [&](const Arguments&... told) {
                    m_registry.NotifyFrom(progress, m_operation, m_name, m_onFailure, told...);
                },
                m_arguments);
        }

    private:
        const ConfigurationRegistry& m_registry;
        const Operation m_operation;
        const char* const m_name;
        const OnHandlerFailure m_onFailure;
        const std::tuple<const Arguments&...> m_arguments;
    };
    Telling telling(m_telling, m_configurations, operation, name, onFailure, arguments...);
    m_telling = &telling;
    try {
        telling.Finish();
    } catch (...) {
        m_telling = telling.outer;
        throw;
    }
    m_telling = telling.outer;
    if (telling.failure) {
        std::rethrow_exception(telling.failure);
    }
}

void CameraHandlerSet::FinishTellings(ConfigurationTelling* telling) {
    if (telling == nullptr) {
        return;
    }
    FinishTellings(telling->outer);
    try {
        telling->Finish();
    } catch (...) {
        // A handler's failure that ends the event is its teller's to report, once its own handler returns.
        telling->failure = std::current_exception();
        telling->progress.Stop();
    }
}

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
    const bool found = m_imageHandlers.Deregister(HasCookie(cookie), ended);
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

void CameraHandlerSet::Shutdown(CameraLock& cameraLock) {
    m_isRegistrationBlocked = true;
    RunGuarded("deregistering all configurations", [&] {
        const CameraLock::Guard lock(cameraLock);
        ConfigurationRegistry::Ended ended;
        m_configurations.Clear(ended);
    });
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
    m_isRegistrationBlocked = false;
}

}  // namespace Kovra
