#include <chrono>
#include <thread>
#include <utility>

#include <kovra/WaitObject.h>

#include "runtime/WaitFailure.h"

namespace Kovra {
namespace {

using Platform::WaitableKind;
using Platform::WaitError;

void* InvalidHandle() { return reinterpret_cast<void*>(UINTPTR_MAX); }

bool IsValidHandle(void* handle) { return handle != nullptr && handle != InvalidHandle(); }

}  // namespace

WaitObject::WaitObject() : m_handle(InvalidHandle()) {}

WaitObject::WaitObject(void* handle, bool duplicate) : m_handle(duplicate ? Duplicate(handle) : handle) {}

WaitObject::WaitObject(const WaitObject& other) : m_handle(Duplicate(other.m_handle)) {}

WaitObject& WaitObject::operator=(const WaitObject& other) {
    if (this == &other) {
        return *this;
    }
    WaitObject copy(other);
    if (IsValid()) {
        ThrowIfFailed(Platform::CloseWaitHandle(m_handle), "closing wait object handle", m_handle);
    }
    m_handle = std::exchange(copy.m_handle, nullptr);
    return *this;
}

WaitObject::~WaitObject() { Platform::CloseWaitHandle(m_handle); }

bool WaitObject::IsValid() const { return IsValidHandle(m_handle); }

bool WaitObject::Wait(unsigned int timeoutMs) const { return WaitEx(timeoutMs, false) == WaitExResult_Signaled; }

EWaitExResult WaitObject::WaitEx(unsigned int timeoutMs, bool /*alertable*/) const {
    // A copy, as this object may be gone before the wait ends.
    void* const handle = m_handle;
    return Outcome(Platform::WaitForAny({&handle, 1}, timeoutMs));
}

void WaitObject::Sleep(unsigned long milliseconds) {
    std::this_thread::sleep_for(std::chrono::duration<unsigned long, std::milli>(milliseconds));
}

void* WaitObject::Duplicate(void* handle) {
    void* duplicate = handle;
    const WaitError error = IsValidHandle(handle) ? Platform::DuplicateWaitHandle(handle, duplicate) : WaitError::None;
    if (error != WaitError::None) {
        GENICAM_THROW(RuntimeException, "Failed to duplicate :0x%X", Number(error));
    }
    return duplicate;
}

WaitObjectEx::WaitObjectEx() = default;

WaitObjectEx::WaitObjectEx(void* handle, bool duplicate) : WaitObject(handle, duplicate) {}

WaitObjectEx WaitObjectEx::Create(bool initiallySignaled) {
    return WaitObjectEx(Platform::CreateWaitable(WaitableKind::ManualResetEvent, initiallySignaled), false);
}

void WaitObjectEx::Signal() { ThrowIfFailed(Platform::SignalEvent(m_handle)); }

void WaitObjectEx::Reset() { ThrowIfFailed(Platform::ClearEvent(m_handle)); }

AlertableWaitObject::AlertableWaitObject(bool manualReset, bool initiallySignaled)
    : WaitObjectEx(Platform::CreateWaitable(manualReset ? WaitableKind::ManualResetEvent : WaitableKind::AutoResetEvent,
                                            initiallySignaled),
                   false) {}

AlertableWaitObject::AlertableWaitObject(void* handle, bool duplicate) : WaitObjectEx(handle, duplicate) {}

}  // namespace Kovra
