#pragma once

#include <atomic>
#include <utility>

#include "camera/CameraLog.h"
#include "camera/HandlerCalls.h"
#include "camera/HandlerKinds.h"

namespace Kovra {

/// One registration of a handler. Withdraw ends it at once, and Release then tells the handler. A handler that the
/// camera owns is destroyed only with this object, which a running notification holds on to: so a handler may
/// deregister itself, and another thread may deregister it while it runs.
template <class Handler>
class CRegisteredEventHandler {
public:
    using Kind = HandlerKind<Handler>;
    using MetaData = typename Kind::MetaData;

    CRegisteredEventHandler(CInstantCamera& camera, Handler& handler, Cookie cookie, ECleanup cleanup,
                            MetaData metaData)
        : m_camera(camera), m_handler(handler), m_cookie(cookie), m_cleanup(cleanup), m_metaData(std::move(metaData)) {
        if (m_cookie == nullptr) {
            CAMERA_LOG(Error, &m_camera, "Pointer to reference counter must not be NULL.");
        } else {
            ++Counter();
        }
        if (m_cleanup == Cleanup_Destroy) {
            m_handler.AddOwner();
        }
    }
    CRegisteredEventHandler(const CRegisteredEventHandler&) = delete;
    CRegisteredEventHandler& operator=(const CRegisteredEventHandler&) = delete;

    ~CRegisteredEventHandler() {
        Release();
        if (m_cleanup == Cleanup_Destroy) {
            CAMERA_LOG(Notice, &m_camera, "%s, cookie=%p", Kind::kDestroyName, m_cookie);
            CallGuarded("calling", Kind::kDestroyName, [&] { (m_handler.*Kind::kDestroy)(); });
        }
    }

    /// Null once the registration has ended. Look it up inside the scope that counts the call.
    Handler* GetHandler() const { return m_isWithdrawn ? nullptr : &m_handler; }
    HandlerCalls& GetCalls() { return m_calls; }
    Cookie GetCookie() const { return static_cast<Cookie>(m_cookie); }
    MetaData& GetMetaData() { return m_metaData; }

    /// Tells the handler, unless the registration has already ended. From here on it will also hear of the end, even
    /// if it throws now. A call like any other, which an end of the registration on another thread waits for.
    void SetRegistered() {
        const HandlerCalls::Notification notification;
        const HandlerCalls::Call call(m_calls);
        if (!m_isWithdrawn) {
            m_isRegistered = true;
            Kind::TellRegistered(m_handler, m_camera, m_cookie, m_metaData);
        }
    }

    /// Ends the registration without calling the handler. Under the lock that guards the metadata, if any.
    void Withdraw() noexcept {
        if (m_isWithdrawn.exchange(true)) {
            return;
        }
        if constexpr (requires { m_metaData.Unhook(); }) {
            m_metaData.Unhook();
        }
        if (m_cookie != nullptr) {
            if (const int32_t count = Counter()--; count <= 0) {
                CAMERA_LOG(Error, &m_camera, "Bad reference counting detected, cookie=%p, count=%d", m_cookie, count);
            }
        }
    }

    /// Ends the registration, and then tells the handler of it once.
    void Release() noexcept {
        Withdraw();
        if (m_isRegistered.exchange(false)) {
            // Inside a handler, like its other events.
            const HandlerCalls::Notification notification;
            CallGuarded("notifying event", Kind::kDeregisteredName,
                        [&] { Kind::TellDeregistered(m_handler, m_camera, m_cookie, m_metaData); });
        }
    }

private:
    std::atomic_ref<int32_t> Counter() const { return std::atomic_ref(*const_cast<int32_t*>(GetCookie())); }

    template <class Call>
    void CallGuarded(const char* activity, const char* operation, Call call) const noexcept {
        try {
            call();
        } catch (...) {
            CAMERA_LOG_CAUGHT(&m_camera, "while %s %s, cookie %p, msg=%s", "while %s %s, cookie %p", activity,
                              operation, m_cookie);
        }
    }

    CInstantCamera& m_camera;
    Handler& m_handler;
    const void* const m_cookie;
    const ECleanup m_cleanup;
    MetaData m_metaData;
    std::atomic<bool> m_isRegistered = false;
    std::atomic<bool> m_isWithdrawn = false;
    HandlerCalls m_calls;
};

}  // namespace Kovra
