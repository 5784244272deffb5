#pragma once

#include <atomic>

#include <kovra/AcquireContinuousConfiguration.h>
#include <kovra/InstantCamera.h>
#include <kovra/InstantCameraExtensions.h>

#include "camera/CameraDeviceLife.h"

namespace Kovra {

/// All of a camera but its parameter set, made of parts that build on each other: CameraCore, DeviceQueries,
/// CameraHandlers, CameraGrabbing, CameraDeviceLife. This adds the camera's construction and destruction.
///
/// A handler may call back into the camera, so nothing that was true before handlers were told is assumed afterwards.
class CInstantCamera::CInstantCameraImpl final : public CameraDeviceLife, public IInstantCameraExtensions {
public:
    explicit CInstantCameraImpl(CInstantCamera& owner);
    ~CInstantCameraImpl() override = default;
    /// The part of destruction that needs the owner to be whole.
    void ShutDown();
    CConfigurationEventHandler* GetDefaultConfiguration() { return &m_defaultConfiguration; }

    void SetExternalLock(IExternalLock* lock) override { m_lock.SetExternal(lock); }
    void SetFlag(bool flag) override { m_extensionFlag = flag; }
    void ProcessCameraEvents() override { DeliverCameraEvents(); }
    void JoinGrabLoopThread() override { JoinGrabLoops(); }

private:
    CAcquireContinuousConfiguration m_defaultConfiguration;
    std::atomic<bool> m_extensionFlag = true;
};

}  // namespace Kovra
