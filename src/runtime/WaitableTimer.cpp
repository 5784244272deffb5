#include "runtime/WaitableTimer.h"

#include "runtime/WaitFailure.h"

namespace Kovra {

using Platform::WaitError;

void CWaitableTimer::Create() {
    void* timer = Platform::CreateWaitable(Platform::WaitableKind::Timer, false);
    ThrowIfFailed(timer != nullptr ? WaitError::None : WaitError::OutOfHandles, "creating waitable timer", timer);
    Platform::CloseWaitHandle(m_handle);
    m_handle = timer;
}

void CWaitableTimer::Set(unsigned int milliseconds) {
    ThrowIfFailed(Platform::StartTimer(m_handle, milliseconds), "setting waitable timer", m_handle);
}

void CWaitableTimer::Cancel() {
    if (IsValid()) {
        ThrowIfFailed(Platform::StopTimer(m_handle), "canceling waitable timer", m_handle);
    }
}

}  // namespace Kovra
