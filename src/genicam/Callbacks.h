#pragma once

#include <atomic>
#include <exception>
#include <memory>

#include <genicam/Node.h>

namespace GenApi {

/// A node's hold on a callback. The node and each running call share it, and the last of them lets go of the
/// callback. A call that is merely due holds a weak pointer, so that it delays nothing.
class Registration {
public:
    Registration(CNodeCallback& callback, CallbackHandle handle)
        : m_callback(callback), m_type(callback.GetCallbackType()), m_handle(handle) {}
    ~Registration() { m_callback.Destroy(); }
    Registration(const Registration&) = delete;
    Registration& operator=(const Registration&) = delete;

    ECallbackType Type() const { return m_type; }
    CallbackHandle Handle() const { return m_handle; }

    /// Stops further calls, which a running one would otherwise keep possible.
    void Cancel() { m_cancelled = true; }

    /// Calls the callback if it is still registered. What it throws goes to \p firstFailure, if that is still free.
    static void Call(const std::weak_ptr<Registration>& due, std::exception_ptr& firstFailure) noexcept;

private:
    CNodeCallback& m_callback;
    const ECallbackType m_type;
    const CallbackHandle m_handle;
    std::atomic<bool> m_cancelled = false;
};

}  // namespace GenApi
