// The camera's three registries of handlers, each under its lock.

#include "camera/CameraHandlers.h"

#include <optional>
#include <string>
#include <tuple>
#include <utility>

#include "camera/CameraLog.h"
#include "runtime/CurrentException.h"

namespace Kovra {
namespace {

auto HasCookie(Cookie cookie) {
    return [cookie](const auto& entry) { return entry.GetCookie() == cookie; };
}

void TellCameraEvent(CCameraEventHandler& handler, CInstantCamera& camera, const CCameraEventMetaData& event) {
    const auto address = reinterpret_cast<uintptr_t>(&handler);
    try {
        handler.OnCameraEvent(camera, event.userProvidedId, event.node);
    } catch (...) {
        if (const std::optional<std::string> text = CurrentExceptionText()) {
            KOVRA_LOG(InstantCamera, Error,
                      "Exception caught while notifying event OnCameraEvent handler %zx, rethrow=0, msg=%s", address,
                      text->c_str());
        } else {
            KOVRA_LOG(InstantCamera, Error,
                      "Unknown exception caught while notifying event OnCameraEvent handler %zx, rethrow=0", address);
        }
    }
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

void CameraHandlers::RegisterConfiguration(CConfigurationEventHandler* handler, ERegistrationMode mode,
                                           ECleanup cleanup, Cookie cookie) {
    Locked lock(m_lock);
    m_configurations.Register(handler, mode, cleanup, cookie);
}

bool CameraHandlers::DeregisterConfiguration(Cookie cookie) {
    Locked lock(m_lock);
    ConfigurationRegistry::Ended ended;
    return m_configurations.Deregister(HasCookie(cookie), ended);
}

void CameraHandlers::TellConfigurations(void (CConfigurationEventHandler::*event)(CInstantCamera&), const char* name,
                                        OnHandlerFailure onFailure) {
    CAMERA_LOG(Notice, &m_owner, "%s", name);
    TellConfigurationsInOrder(event, name, onFailure);
}

void CameraHandlers::TellGrabError(const char* message) {
    TellConfigurationsInOrder(&CConfigurationEventHandler::OnGrabError, "OnGrabError", OnHandlerFailure::GoOn, message);
}

template <class Operation, class... Arguments>
void CameraHandlers::TellConfigurationsInOrder(Operation operation, const char* name, OnHandlerFailure onFailure,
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

void CameraHandlers::FinishTellings(ConfigurationTelling* telling) {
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

// Image handlers. Their registry takes no lock of the camera's, so that no change of it waits for a handler that runs;
// but the end of a registration waits for the handler's calls on other threads, so that it may then be deleted.

void CameraHandlers::RegisterImageEventHandler(CImageEventHandler* handler, ERegistrationMode mode, ECleanup cleanup,
                                               Cookie cookie) {
    ImageRegistry::Ended replaced;
    const std::shared_ptr<ImageRegistry::Entry> entry =
        m_imageHandlers.Add(handler, mode, cleanup, cookie, {}, replaced);
    EndImageRegistrations(replaced);
    if (entry) {
        entry->SetRegistered();
    }
}

bool CameraHandlers::DeregisterImageEventHandler(Cookie cookie) {
    ImageRegistry::Ended ended;
    const bool found = m_imageHandlers.Deregister(HasCookie(cookie), ended);
    EndImageRegistrations(ended);
    return found;
}

void CameraHandlers::EndImageRegistrations(ImageRegistry::Ended& ended) {
    // A call on another thread may be waiting for a lock that this thread holds; it may then still be finishing.
    if (!m_lock.MayBeAwaitedByAnotherThread()) {
        ended.AwaitCalls();
    }
    ended.EndAll();
}

void CameraHandlers::TellImageHandlers(const CGrabResultPtr& grabResult) {
    // One notification at a time. But a thread that holds the camera lock, as a retrieval inside a configuration
    // handler does, must not wait for another thread's notification, whose handlers may be waiting for that lock.
    const ImageNotification notification(m_imageHandlerLock, !m_lock.MayBeAwaitedByAnotherThread());
    if (const auto skipped = static_cast<size_t>(grabResult->GetNumberOfSkippedImages()); skipped > 0) {
        m_imageHandlers.NotifyEventHandlers(&CImageEventHandler::OnImagesSkipped, "OnImagesSkipped",
                                            OnHandlerFailure::Rethrow, skipped);
    }
    m_imageHandlers.NotifyEventHandlers(&CImageEventHandler::OnImageGrabbed, "OnImageGrabbed",
                                        OnHandlerFailure::Rethrow, grabResult);
}

// Camera-event handlers. Their registry is guarded by the camera-event lock, which comes after the camera lock: so the
// camera lock is taken only to hook a new registration on an open device, and no handler is told under either lock
// that a change took, since it may call the camera.

void CameraHandlers::RegisterCameraEventHandler(CCameraEventHandler* handler, CCameraEventMetaData event,
                                                ERegistrationMode mode, ECleanup cleanup, Cookie cookie) {
    CameraEventRegistry::Ended ended;
    std::shared_ptr<CameraEventEntry> entry;
    {
        const GenApi::AutoLock lock(*m_cameraEventLock);
        entry = m_cameraEventHandlers.Add(handler, mode, cleanup, cookie, std::move(event), ended);
    }
    ended.EndAll();
    if (!entry) {
        return;
    }
    RunOrUndo(
        [&] {
            Locked cameraLock(m_lock);
            const GenApi::AutoLock lock(*m_cameraEventLock);
            // Another thread may have ended the registration, or hooked it when it opened the device.
            if (entry->GetHandler() != nullptr && IsOpen()) {
                HookCameraEvent(entry);
            }
        },
        [&] {
            const GenApi::AutoLock lock(*m_cameraEventLock);
            m_cameraEventHandlers.Remove(entry, ended);
        });
    entry->SetRegistered();
}

bool CameraHandlers::DeregisterCameraEventHandler(Cookie cookie, const gcstring& nodeName) {
    CameraEventRegistry::Ended ended;
    const GenApi::AutoLock lock(*m_cameraEventLock);
    return m_cameraEventHandlers.Deregister(
        [&](CameraEventEntry& entry) {
            return entry.GetCookie() == cookie && entry.GetMetaData().nodeName == nodeName;
        },
        ended);
}

void CameraHandlers::HookCameraEvent(const std::shared_ptr<CameraEventEntry>& entry) {
    // Another thread may be on its way into this callback when it is unhooked, even when the camera is destroyed.
    auto callback = [&camera = m_owner, eventLock = m_cameraEventLock, weak = std::weak_ptr(entry)](GenApi::INode*) {
        const GenApi::AutoLock lock(*eventLock);
        const std::shared_ptr<CameraEventEntry> hooked = weak.lock();
        if (hooked && hooked->GetMetaData().node != nullptr) {
            TellCameraEvent(*hooked->GetHandler(), camera, hooked->GetMetaData());
        }
    };
    entry->GetMetaData().Hook(m_device->GetNodeMap(), std::move(callback));
}

void CameraHandlers::HookCameraEvents() {
    const GenApi::AutoLock lock(*m_cameraEventLock);
    m_cameraEventHandlers.ForEach([&](const auto& entry)
                                      KOVRA_REQUIRES(m_lock, *m_cameraEventLock) { HookCameraEvent(entry); });
}

void CameraHandlers::UnhookCameraEvents() {
    const GenApi::AutoLock lock(*m_cameraEventLock);
    m_cameraEventHandlers.ForEach([](const auto& entry) { entry->GetMetaData().Unhook(); });
}

void CameraHandlers::ShutdownEventHandlers() {
    const bool wasDestroying = m_isDestroying.exchange(true);
    m_isRegistrationBlocked = true;
    RunGuarded("deregistering all configurations", [&] {
        Locked lock(m_lock);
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
    m_isDestroying = wasDestroying;
}

}  // namespace Kovra
