#include "camera/ConfigurationHandlers.h"

#include <tuple>

#include "camera/CameraLog.h"

namespace Kovra {

void ConfigurationHandlers::Register(CConfigurationEventHandler* handler, ERegistrationMode mode, ECleanup cleanup,
                                     Cookie cookie) {
    m_registry.Register(handler, mode, cleanup, cookie);
}

bool ConfigurationHandlers::Deregister(Cookie cookie) {
    Registry::Ended ended;
    return m_registry.Deregister(Registry::HasCookie(cookie), ended);
}

void ConfigurationHandlers::Clear() {
    Registry::Ended ended;
    m_registry.Clear(ended);
}

void ConfigurationHandlers::Tell(void (CConfigurationEventHandler::*event)(CInstantCamera&), const char* name,
                                 OnHandlerFailure onFailure) {
    CAMERA_LOG(Notice, &m_camera, "%s", name);
    TellInOrder(event, name, onFailure);
}

void ConfigurationHandlers::TellGrabError(const char* message) {
    TellInOrder(&CConfigurationEventHandler::OnGrabError, "OnGrabError", OnHandlerFailure::GoOn, message);
}

template <class Operation, class... Arguments>
void ConfigurationHandlers::TellInOrder(Operation operation, const char* name, OnHandlerFailure onFailure,
                                        const Arguments&... arguments) {
    // Only the thread that holds the camera lock tells these events, so the events under way are its own.
    FinishTellings(m_telling);
    class Event final : public Telling {
    public:
        Event(Telling* nestedIn, const Registry& registry, Operation operation, const char* name,
              OnHandlerFailure onFailure, const Arguments&... arguments)
            : Telling(nestedIn),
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
        const Registry& m_registry;
        const Operation m_operation;
        const char* const m_name;
        const OnHandlerFailure m_onFailure;
        const std::tuple<const Arguments&...> m_arguments;
    };
    Event telling(m_telling, m_registry, operation, name, onFailure, arguments...);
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

void ConfigurationHandlers::FinishTellings(Telling* telling) {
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

}  // namespace Kovra
