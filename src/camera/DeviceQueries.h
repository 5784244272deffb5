#pragma once

#include <atomic>
#include <mutex>
#include <optional>

#include <kovra/InstantCamera.h>
#include <kovra/internal/KovraPowerNodeMap.h>

#include "camera/CameraCore.h"

namespace Kovra {

/// What a camera answers about its device, and what it has learnt of it. Each public query takes the camera lock.
class DeviceQueries : public CameraCore {
public:
    enum class DeviceClass { GigE, CameraLink, Usb, GenTl, Other, NotDetermined };

    DeviceClass GetDeviceClass();
    bool IsCxp();
    bool IsKovraDeviceAttached();
    bool HasOwnership();
    bool IsOpen();
    IKovraDevice& GetDevice();
    const CDeviceInfo& GetDeviceInfo();
    VersionInfo GetSfncVersion();
    GenApi::INodeMap& GetNodeMap();
    GenApi::INodeMap& GetTLNodeMap();
    GenApi::INodeMap& GetStreamGrabberNodeMap();
    GenApi::INodeMap& GetEventGrabberNodeMap();
    GenApi::INodeMap& GetInstantCameraNodeMap();
    const WaitObject& GetCameraEventWaitObject();

    // These take no lock.
    GenApi::INodeMap& GetEmptyNodeMap();
    GenApi::CLock& GetNodeMapLock() { return m_nodes->GetLock(); }

protected:
    using CameraCore::CameraCore;

    IKovraDevice& CheckAttached() KOVRA_REQUIRES(m_lock);
    /// CheckAttached for an operation that began with the attachment \p began, which a handler may have ended.
    IKovraDevice& CheckStillAttached(AttachedDevice::Attachment began) KOVRA_REQUIRES(m_lock);
    IKovraDevice& CheckOpen(const char* messageIfClosed) KOVRA_REQUIRES(m_lock);
    /// Forgets what was learnt of the device that goes.
    void ForgetDevice() KOVRA_REQUIRES(m_lock);

private:
    GenApi::INodeMap& OrEmpty(GenApi::INodeMap* nodeMap);

    std::atomic<DeviceClass> m_deviceClass = DeviceClass::NotDetermined;
    std::optional<VersionInfo> m_sfncVersion KOVRA_GUARDED_BY(m_lock);

    // Made once, on first use by any thread; it never changes after.
    std::once_flag m_emptyNodeMapMade;
    CKovraPowerNodeMapPtr m_emptyNodeMap;
    const CDeviceInfo m_emptyDeviceInfo{};
    const WaitObjectEx m_neverSignalled = WaitObjectEx::Create(false);
};

}  // namespace Kovra
