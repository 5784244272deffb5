// The construction and destruction of a camera.

#include <algorithm>

#include <kovra/ThreadPriority.h>

#include "camera/CameraLog.h"
#include "camera/InstantCameraImpl.h"

namespace Kovra {

CInstantCamera::CInstantCameraImpl::CInstantCameraImpl(CInstantCamera& owner) : m_owner(owner) {
    ResetDeviceState();
    CAMERA_LOG(Info, &m_owner, "--> Creating CInstantCamera [_sol_=Camera]");
    InitializePriorities();
    m_nodes->Connect(&m_queuePort, "QueuePort");
    GenApi::Register(*m_nodes.StaticChunkNodeMapPoolSize->GetNode(), [this](GenApi::INode*) { ApplyStaticPoolSize(); });
    CAMERA_LOG(Debug, &m_owner, "<-- Creating CInstantCamera");
}

void CInstantCamera::CInstantCameraImpl::InitializePriorities() {
    int lowest = 0;
    int highest = 0;
    GetRTThreadPriorityCapabilities(lowest, highest);
    m_nodes.GrabEngineThreadPriority_Max->SetValue(highest);
    m_nodes.GrabLoopThreadPriority_Max->SetValue(highest);
    m_nodes.GrabEngineThreadPriority_Min->SetValue(lowest);
    m_nodes.GrabLoopThreadPriority_Min->SetValue(lowest);
    m_nodes.GrabEngineThreadPriority_Value->SetValue(GetDefaultGrabEnginePriority());
    m_nodes.GrabLoopThreadPriority_Value->SetValue(lowest);
}

int CInstantCamera::CInstantCameraImpl::GetDefaultGrabEnginePriority() {
    constexpr int64_t kPreferred = 25;
    const int64_t allowed = std::min(kPreferred, m_nodes.GrabEngineThreadPriority_Max->GetValue());
    return static_cast<int>(std::max(allowed, m_nodes.GrabEngineThreadPriority_Min->GetValue()));
}

void CInstantCamera::CInstantCameraImpl::ApplyStaticPoolSize() {
    const GenApi::AutoLock lock(m_nodes->GetLock());
    if (GenApi::IsReadable(m_nodes.StaticChunkNodeMapPoolSize)) {
        m_chunkEngine.SetStaticPoolSize(static_cast<size_t>(m_nodes.StaticChunkNodeMapPoolSize->GetValue()));
    }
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
    JoinGrabLoopThread();
    JoinDeviceRemovalThread();
    ShutdownEventHandlers();
    CAMERA_LOG(Info, &m_owner, "<-- Destroyed CInstantCamera [_eol_=Camera]");
}

}  // namespace Kovra
