#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include <genicam/LockRules.h>
#include <genicam/Mutex.h>

#include "camera/CameraLog.h"
#include "camera/RegisteredEventHandler.h"

namespace Kovra {

/// What a notification does once it has logged a handler's exception.
enum class OnHandlerFailure { GoOn, Rethrow };

/// The registrations of one kind of handler, in order. It guards its list itself, and never calls a handler while it
/// holds that lock, so that no change waits for a handler that runs: its owner only orders the changes, with a lock
/// whose holder may be told the events that they cause.
///
/// Handlers may change the registry while they are being told something: a notification works on the list as it was,
/// less the registrations that have ended since.
template <class Handler>
class CEventHandlerRegistry {
public:
    using Entry = CRegisteredEventHandler<Handler>;
    using Kind = HandlerKind<Handler>;
    using List = std::vector<std::shared_ptr<Entry>>;

    /// Registrations that have been taken from the list, and whose handlers are told of their end when this goes, or
    /// at EndAll. Declared before a lock, it tells them once the lock has been released.
    class Ended {
    public:
        Ended() = default;
        Ended(const Ended&) = delete;
        Ended& operator=(const Ended&) = delete;
        ~Ended() { EndAll(); }

        /// Returns once no handler of these runs, so that their owner may delete them. Outside any notification.
        void AwaitCalls() const {
            for (const std::shared_ptr<Entry>& entry : m_entries) {
                entry->GetCalls().AwaitCalls();
            }
        }

        void EndAll() noexcept {
            for (std::shared_ptr<Entry>& entry : m_entries) {
                std::exchange(entry, nullptr)->Release();
            }
            m_entries.clear();
        }

    private:
        friend class CEventHandlerRegistry;
        std::vector<std::shared_ptr<Entry>> m_entries;
    };

    /// While \p isBlocked is set, a registration ends before it begins.
    CEventHandlerRegistry(CInstantCamera& camera, const std::atomic<bool>& isBlocked)
        : m_camera(camera), m_isBlocked(isBlocked) {}

    /// Registers \p handler and tells it so, after the registrations that it replaces have ended.
    void Register(Handler* handler, ERegistrationMode mode, ECleanup cleanup, Cookie cookie) {
        Ended replaced;
        const std::shared_ptr<Entry> entry = Add(handler, mode, cleanup, cookie, {}, replaced);
        replaced.EndAll();
        if (entry) {
            entry->SetRegistered();
        }
    }

    /// Lists a registration without telling its handler, and answers it if the handler is to be told: then call
    /// SetRegistered, or Remove it. Those that it replaces go to \p ended.
    std::shared_ptr<Entry> Add(Handler* handler, ERegistrationMode mode, ECleanup cleanup, Cookie cookie,
                               typename Kind::MetaData metaData, Ended& ended) {
        if (handler == nullptr && mode != RegistrationMode_ReplaceAll) {
            return nullptr;
        }
        const std::shared_ptr<Entry> entry =
            handler != nullptr ? std::make_shared<Entry>(m_camera, *handler, cookie, cleanup, metaData) : nullptr;
        if (m_isBlocked) {
            Kind::LogBlocked(m_camera, entry ? cookie : nullptr, entry ? metaData : typename Kind::MetaData{});
            return nullptr;
        }
        const bool replacesAll = mode != RegistrationMode_Append;
        if (replacesAll && !Snapshot()->empty()) {
            CAMERA_LOG(Notice, &m_camera, "%s", Kind::kClearing);
        }
        Edit([&](List& list) {
            if (replacesAll) {
                WithdrawAll(list, ended);
            }
            if (entry) {
                list.push_back(entry);
            }
        });
        return entry && cookie != nullptr ? entry : nullptr;
    }

    /// What Deregister matches to end the registration of \p cookie.
    static auto HasCookie(Cookie cookie) {
        return [cookie](const Entry& entry) { return entry.GetCookie() == cookie; };
    }

    /// Ends the first registration for which \p matches answers true, if there is one.
    template <class Matches>
    bool Deregister(Matches matches, Ended& ended) {
        bool found = false;
        Edit([&](List& list) {
            const auto first = std::find_if(list.begin(), list.end(), [&](auto& entry) { return matches(*entry); });
            if (first != list.end()) {
                found = true;
                Withdraw(*first, ended);
                list.erase(first);
            }
        });
        return found;
    }

    /// As Deregister, for a registration that Add has answered.
    void Remove(const std::shared_ptr<Entry>& entry, Ended& ended) {
        Deregister([&](Entry& listed) { return &listed == entry.get(); }, ended);
    }

    void Clear(Ended& ended) {
        if (Snapshot()->empty()) {
            return;
        }
        CAMERA_LOG(Notice, &m_camera, "%s", Kind::kClearing);
        Edit([&](List& list) { WithdrawAll(list, ended); });
    }

    /// Allocates nothing. Takes no lock but to copy the list, and is unchecked: a visit that needs the caller's lock
    /// says so itself, and the rules cannot carry that lock in here.
    template <class Visit>
    KOVRA_NO_LOCK_RULES void ForEach(Visit visit) const {
        const std::shared_ptr<const List> list = Snapshot();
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
        const HandlerCalls::Notification notification;
        ForEach([&](const std::shared_ptr<Entry>& entry) {
            Call(m_camera, *entry, operation, event, onFailure, arguments...);
        });
    }

    /// Where one notification stands, so that any call may tell its next handlers: the list as it was when the
    /// notification began, and the next handler on it.
    class Progress {
    public:
        /// No handler is told from now on.
        void Stop() { m_next = SIZE_MAX; }

    private:
        friend class CEventHandlerRegistry;
        std::shared_ptr<const List> m_list;
        size_t m_next = 0;
    };

    /// As NotifyEventHandlers, from where \p progress stands to the end, which a handler's call may have reached
    /// meanwhile through another call of this.
    template <class Operation, class... Arguments>
    void NotifyFrom(Progress& progress, Operation operation, const char* event, OnHandlerFailure onFailure,
                    const Arguments&... arguments) const {
        const HandlerCalls::Notification notification;
        if (!progress.m_list) {
            progress.m_list = Snapshot();
        }
        // The list is kept by the progress, and never changed.
        while (progress.m_next < progress.m_list->size()) {
            const std::shared_ptr<Entry>& entry = (*progress.m_list)[progress.m_next++];
            Call(m_camera, *entry, operation, event, onFailure, arguments...);
        }
    }

    /// As NotifyEventHandlers, for the one registration \p entry of \p camera. Static, for a caller that may outlive
    /// the registry, as a node's callback may.
    template <class Operation, class... Arguments>
    static void Notify(CInstantCamera& camera, Entry& entry, Operation operation, const char* event,
                       OnHandlerFailure onFailure, const Arguments&... arguments) {
        const HandlerCalls::Notification notification;
        Call(camera, entry, operation, event, onFailure, arguments...);
    }

private:
    /// One call, inside a notification.
    template <class Operation, class... Arguments>
    static void Call(CInstantCamera& camera, Entry& entry, Operation operation, const char* event,
                     OnHandlerFailure onFailure, const Arguments&... arguments) {
        const HandlerCalls::Call call(entry.GetCalls());
        // Another thread may end the registration at any moment: its handler is then null.
        Handler* const handler = entry.GetHandler();
        if (handler == nullptr) {
            return;
        }
        try {
            (handler->*operation)(camera, arguments...);
        } catch (...) {
            const bool rethrow = onFailure == OnHandlerFailure::Rethrow;
            CAMERA_LOG_CAUGHT_UNNAMED("while notifying event %s%s handler %s%zx, rethrow=%d, msg=%s",
                                      "while notifying event %s%s handler %s%zx, rethrow=%d", Kind::kEventPrefix, event,
                                      Kind::kHandlerPrefix, reinterpret_cast<uintptr_t>(handler), rethrow);
            if (rethrow) {
                throw;
            }
        }
    }

    std::shared_ptr<const List> Snapshot() const KOVRA_EXCLUDES(m_listLock) {
        const GenApi::MutexLock lock(m_listLock);
        return m_list;
    }

    /// Under m_listLock, which \p change must not leave.
    template <class Change>
    void Edit(Change change) KOVRA_EXCLUDES(m_listLock) {
        const GenApi::MutexLock lock(m_listLock);
        auto next = std::make_shared<List>(*m_list);
        change(*next);
        m_list = std::move(next);
    }

    static void Withdraw(const std::shared_ptr<Entry>& entry, Ended& ended) {
        entry->Withdraw();
        ended.m_entries.push_back(entry);
    }

    static void WithdrawAll(List& list, Ended& ended) {
        for (const std::shared_ptr<Entry>& entry : list) {
            Withdraw(entry, ended);
        }
        list.clear();
    }

    CInstantCamera& m_camera;
    const std::atomic<bool>& m_isBlocked;
    // Held only to copy or replace the list.
    mutable GenApi::Mutex m_listLock;
    // Replaced, never changed.
    std::shared_ptr<const List> m_list KOVRA_GUARDED_BY(m_listLock) = std::make_shared<List>();
};

}  // namespace Kovra
