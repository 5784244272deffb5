// The construction and destruction of a camera.

#include "camera/CameraLog.h"
#include "camera/InstantCameraImpl.h"

namespace Kovra {

CInstantCamera::CInstantCameraImpl::CInstantCameraImpl(CInstantCamera& owner)
    : CameraDeviceLife(owner, [&owner] { return owner.CreateGrabResultData(); }) {
    CAMERA_LOG(Debug, &m_owner, "<-- Creating CInstantCamera");
}

void CInstantCamera::CInstantCameraImpl::ShutDown() {
    CAMERA_LOG(Debug, &m_owner, "--> Destroying CInstantCamera");
    m_isDestroying = true;
    if (IsKovraDeviceAttached()) {
        RunGuarded("calling Attach [kovraDev=NULL]", [&] { m_owner.Attach(nullptr, Cleanup_Destroy); });
        if (HasOwnership()) {
            DestroyDevice();
        } else if (IsKovraDeviceAttached()) {
            DetachDevice();
        }
    }
    // The loops use the camera: they must end before it does.
    JoinGrabLoops(true);
    JoinDeviceRemovalThread();
    ShutdownEventHandlers();
    CAMERA_LOG(Info, &m_owner, "<-- Destroyed CInstantCamera [_eol_=Camera]");
}

}  // namespace Kovra
