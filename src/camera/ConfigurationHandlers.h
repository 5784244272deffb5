#pragma once

#include <atomic>
#include <exception>

#include <kovra/InstantCamera.h>

#include "camera/EventHandlerRegistry.h"

namespace Kovra {

/// A camera's configuration handlers, and the telling of their events. The camera registers and tells them under its
/// lock, which it holds for each call of these: a handler may call the camera, and then meets it as it stands.
///
/// Every handler hears the events in the order in which they happen: an event that a handler causes from inside
/// another is told only after the handlers registered after it have heard that other one too.
class ConfigurationHandlers {
public:
    /// While \p isRegistrationBlocked is set, a registration ends before it begins.
    ConfigurationHandlers(CInstantCamera& camera, const std::atomic<bool>& isRegistrationBlocked)
        : m_camera(camera), m_registry(camera, isRegistrationBlocked) {}

    void Register(CConfigurationEventHandler* handler, ERegistrationMode mode, ECleanup cleanup, Cookie cookie);
    bool Deregister(Cookie cookie);
    void Clear();

    /// Tells \p event, whose name is \p name, after the rest of any event that it is nested in.
    void Tell(void (CConfigurationEventHandler::*event)(CInstantCamera&), const char* name, OnHandlerFailure onFailure);
    void TellGrabError(const char* message);

private:
    using Registry = CEventHandlerRegistry<CConfigurationEventHandler>;

    /// An event on its way through the handlers. An event that a handler causes comes after it for every handler: the
    /// nested event first tells the rest of the handlers the events that it is nested in.
    class Telling {
    public:
        explicit Telling(Telling* nestedIn) : outer(nestedIn) {}
        Telling(const Telling&) = delete;
        Telling& operator=(const Telling&) = delete;

        /// Tells the handlers that have not heard the event yet.
        virtual void Finish() = 0;

        Telling* const outer;
        Registry::Progress progress;
        // A handler's exception that ends the event for its teller, caught where a nested event finished it.
        std::exception_ptr failure;

    protected:
        ~Telling() = default;
    };

    template <class Operation, class... Arguments>
    void TellInOrder(Operation operation, const char* name, OnHandlerFailure onFailure, const Arguments&... arguments);
    /// Finishes \p telling and those that it is nested in, the outermost first.
    static void FinishTellings(Telling* telling);

    CInstantCamera& m_camera;
    // Guards its list itself; the camera lock orders its changes against the events that they cause.
    Registry m_registry;
    // The innermost event under way, on the thread that holds the camera lock.
    Telling* m_telling = nullptr;
};

}  // namespace Kovra
