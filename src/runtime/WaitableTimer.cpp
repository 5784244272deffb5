#include "runtime/WaitableTimer.h"

#include "runtime/WaitFailure.h"

namespace Kovra {

using Platform::WaitError;

void CWaitableTimer::Create() {
    void* timer = Platform::CreateWaitable(Platform::WaitableKind::Timer, false);
    if (timer == nullptr) {
        GENICAM_THROW(RuntimeException, "Error 0x%08x creating waitable timer %#010x", Number(WaitError::OutOfHandles),
                      Number(timer));
    }
    Platform::CloseWaitHandle(m_handle);
    m_handle = timer;
}

void CWaitableTimer::Set(unsigned int milliseconds) {
    const WaitError error = Platform::StartTimer(m_handle, milliseconds);
    if (error != WaitError::None) {
        GENICAM_THROW(RuntimeException, "Error 0x%08x setting waitable timer %#010x", Number(error), Number(m_handle));
    }
}

void CWaitableTimer::Cancel() {
    const WaitError error = IsValid() ? Platform::StopTimer(m_handle) : WaitError::None;
    if (error != WaitError::None) {
        GENICAM_THROW(RuntimeException, "Error 0x%08x canceling waitable timer %#010x", Number(error),
                      Number(m_handle));
    }
}

}  // namespace Kovra
