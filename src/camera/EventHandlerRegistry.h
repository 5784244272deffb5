#pragma once

#include <algorithm>
#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "camera/CameraLog.h"
#include "camera/RegisteredEventHandler.h"
#include "runtime/CurrentException.h"

namespace Kovra {

/// What a notification does once it has logged a handler's exception.
enum class OnHandlerFailure { GoOn, Rethrow };

/// The registrations of one kind of handler, in order. Its owner guards it with a recursive lock.
///
/// Handlers may change the registry while they are being told something: a notification works on the list as it was,
/// less the registrations that have ended since.
template <class Handler>
class CEventHandlerRegistry {
public:
    using Entry = CRegisteredEventHandler<Handler>;
    using Kind = HandlerKind<Handler>;

    /// While \p isBlocked is set, a registration ends before it begins.
    CEventHandlerRegistry(CInstantCamera& camera, const std::atomic<bool>& isBlocked)
        : m_camera(camera), m_isBlocked(isBlocked) {}

    /// \p connect is given the new entry before its handler is told. If it throws, the registration is undone.
    template <class Connect = void (*)(const std::shared_ptr<Entry>&)>
    void Register(
        Handler* handler, ERegistrationMode mode, ECleanup cleanup, Cookie cookie,
        typename Kind::MetaData metaData = {}, Connect connect = [](const std::shared_ptr<Entry>&) {}) {
        if (handler == nullptr && mode != RegistrationMode_ReplaceAll) {
            return;
        }
        const std::shared_ptr<Entry> entry =
            handler != nullptr ? std::make_shared<Entry>(m_camera, *handler, cookie, cleanup, metaData) : nullptr;
        if (m_isBlocked) {
            Kind::LogBlocked(m_camera, entry ? cookie : nullptr, entry ? metaData : typename Kind::MetaData{});
            return;
        }
        if (mode != RegistrationMode_Append) {
            Clear();
        }
        if (!entry) {
            return;
        }
        Edit([&](List& list) { list.push_back(entry); });
        if (cookie != nullptr) {
            RunOrUndo([&] { connect(entry); }, [&] { Remove(entry); });
            entry->SetRegistered();
        }
    }

    /// Ends the first registration for which \p matches answers true, if there is one.
    template <class Matches>
    bool Deregister(Matches matches) {
        const auto found = std::find_if(m_list->begin(), m_list->end(), [&](auto& entry) { return matches(*entry); });
        if (found == m_list->end()) {
            return false;
        }
        Remove(*found);
        return true;
    }

    void Clear() {
        if (m_list->empty()) {
            return;
        }
        CAMERA_LOG(Notice, &m_camera, "%s", Kind::kClearing);
        List removed;
        Edit([&](List& list) { removed.swap(list); });
        for (std::shared_ptr<Entry>& entry : removed) {
            std::exchange(entry, nullptr)->Release();
        }
    }

    /// Allocates nothing.
    template <class Visit>
    void ForEach(Visit visit) const {
        if (m_list->empty()) {
            return;
        }
        const std::shared_ptr<const List> list = m_list;
        for (const std::shared_ptr<Entry>& entry : *list) {
            if (entry->GetHandler() != nullptr) {
                visit(entry);
            }
        }
    }

    /// Calls \p operation, whose name is \p event, on each handler with the camera and \p arguments.
    template <class Operation, class... Arguments>
    void NotifyEventHandlers(Operation operation, const char* event, OnHandlerFailure onFailure,
                             const Arguments&... arguments) const {
        ForEach([&](const std::shared_ptr<Entry>& entry) {
            Handler* const handler = entry->GetHandler();
            try {
                (handler->*operation)(m_camera, arguments...);
            } catch (...) {
                LogHandlerFailure(event, handler, onFailure == OnHandlerFailure::Rethrow);
                if (onFailure == OnHandlerFailure::Rethrow) {
                    throw;
                }
            }
        });
    }

private:
    using List = std::vector<std::shared_ptr<Entry>>;

    template <class Change>
    void Edit(Change change) {
        auto next = std::make_shared<List>(*m_list);
        change(*next);
        m_list = std::move(next);
    }

    void Remove(const std::shared_ptr<Entry>& listed) {
        const std::shared_ptr<Entry> entry = listed;  // NOLINT(performance-*): the edit destroys the list it lies in
        Edit([&](List& list) { std::erase(list, entry); });
        entry->Release();
    }

    static void LogHandlerFailure(const char* event, const void* handler, bool rethrow) {
        if (const std::optional<std::string> text = CurrentExceptionText()) {
            KOVRA_LOG(InstantCamera, Error,
                      "Exception caught while notifying event %s::%s handler %p, rethrow=%d, msg=%s", Kind::kClassName,
                      event, handler, rethrow, text->c_str());
        } else {
            KOVRA_LOG(InstantCamera, Error,
                      "Unknown exception caught while notifying event %s::%s handler %p, rethrow=%d", Kind::kClassName,
                      event, handler, rethrow);
        }
    }

    CInstantCamera& m_camera;
    const std::atomic<bool>& m_isBlocked;
    // Replaced, never changed.
    std::shared_ptr<const List> m_list = std::make_shared<List>();
};

}  // namespace Kovra
