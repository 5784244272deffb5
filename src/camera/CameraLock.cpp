// What this thread holds of the cameras' locks.

#include "camera/CameraLock.h"

#include <genicam/Lock.h>

#include "camera/HandlerCalls.h"

namespace Kovra {
namespace {

// How many camera locks this thread holds through the cameras' operations, of whichever camera.
// The library is loaded with the program, so the count can lie in the thread's first block of thread-local data, which
// spares each change a call that finds it.
[[gnu::tls_model("initial-exec")]] thread_local int t_heldCameraLocks = 0;

}  // namespace

void CameraLock::CountHeldByThisThread(int change) noexcept { t_heldCameraLocks += change; }

bool CameraLock::MayBeAwaitedByAnotherThread() const {
    // A handler that runs under no lock, as one told of its own registration, may still be waited for by another.
    if (HandlerCalls::IsNotifyingOnThisThread() || t_heldCameraLocks > 0 || GenApi::CLock::IsAnyHeldByThisThread()) {
        return true;
    }
    const IExternalLock* const external = m_external;
    return external != nullptr && external->IsHeldByThisThread();
}

}  // namespace Kovra
