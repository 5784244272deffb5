// The life of a camera's device: attaching, opening, closing, detaching and destroying it.

#include <kovra/TlFactory.h>

#include "camera/CameraLog.h"
#include "camera/InstantCameraImpl.h"
#include "camera/NodeAccess.h"

namespace Kovra {
namespace {

constexpr char kMigrationModeNode[] = "MigrationModeEnable";

gcstring NameOf(const IKovraDevice& device) { return device.GetDeviceInfo().GetFullName(); }

void DestroyAtFactory(IKovraDevice* device) {
    RunGuarded("destroying kovraDev in DestroyDevice", [&] { CTlFactory::GetInstance().DestroyDevice(device); });
}

}  // namespace

void CInstantCamera::CInstantCameraImpl::Attach(IKovraDevice* device, ECleanup cleanup) {
    CAMERA_LOG(Debug, &m_owner, "--> Attach [kovraDev=%zx][ECleanup=%u]", LogId(device),
               static_cast<unsigned int>(cleanup));
    Locked lock(m_lock);
    if (m_device != nullptr) {
        if (m_ownsDevice && m_device != device) {
            m_owner.DestroyDevice();
        } else {
            m_owner.DetachDevice();
        }
    }
    if (device != nullptr) {
        if (m_isDestroying) {
            CAMERA_LOG(Notice, &m_owner, "Blocked attaching kovraDev %zx during destruction of CInstantCamera, name=%s",
                       LogId(device), NameOf(*device).c_str());
            // The caller has handed the device over and learns nothing of the refusal: keeping it would leak it.
            if (cleanup == Cleanup_Destroy) {
                DestroyAtFactory(device);
            }
        } else {
            AttachNewDevice(*device, cleanup);
        }
    }
    CAMERA_LOG(Debug, &m_owner, "<-- Attach");
}

void CInstantCamera::CInstantCameraImpl::AttachNewDevice(IKovraDevice& device, ECleanup cleanup) {
    TELL_CONFIGURATIONS(OnAttach, GoOn);
    // A handler may have attached a device since the former one went. Telling it again would start that over.
    if (m_device != nullptr) {
        const bool destroy = m_ownsDevice && m_device != &device;
        if (IKovraDevice* const displaced = ReleaseDevice(); destroy) {
            DestroyAtFactory(displaced);
        }
    }
    m_device = &device;
    m_ownsDevice = cleanup == Cleanup_Destroy;
    m_chunkEngine.SetDevice(m_device);
    CBooleanParameter(GetTLNodeMap(), kMigrationModeNode).TrySetValue(m_nodes.MigrationModeActive->GetValue());

    if (IsOpen()) {
        CAMERA_LOG(Notice, &m_owner, "The kovraDev %zx about to be attached is open, name=%s", LogId(&device),
                   NameOf(device).c_str());
        RunOrUndo([&] { AdoptOpenDevice(); },
                  [&] {
                      TearDownDevice();
                      ResetDeviceState();
                      CAMERA_LOG(Notice, &m_owner, "Attaching kovraDev %zx has failed, name=%s", LogId(&device),
                                 NameOf(device).c_str());
                  });
    }
    RunGuarded("getting potentially often used nodes", [&] {
        GenApi::INodeMap* const nodeMap = device.GetNodeMap();
        m_triggerSoftware.Attach(nodeMap, "TriggerSoftware");
        m_acquisitionStatus.Attach(nodeMap, "AcquisitionStatus");
        m_acquisitionStatusSelector.Attach(nodeMap, "AcquisitionStatusSelector");
    });

    CAMERA_LOG(Notice, &m_owner, "kovraDev %zx attached, name=%s, [cleanupProcedure=%d]", LogId(&device),
               NameOf(device).c_str(), cleanup);
    LogDeviceMapping("wraps");
    TELL_CONFIGURATIONS(OnAttached, GoOn);
}

/// Makes the camera's settings say how someone else has opened the device.
void CInstantCamera::CInstantCameraImpl::AdoptOpenDevice() {
    m_openReasons = kOpenedByClient;
    SetUpDevice();
    const AccessModeSet modes = m_device->GetAccessMode();
    m_nodes.GrabCameraEvents->SetValue(modes.test(DeviceAccessMode_Event));
    m_nodes.MonitorModeActive->SetValue(!modes.test(DeviceAccessMode_Control) && modes.test(DeviceAccessMode_Stream));
    m_nodes.AccessModeParamsLocked->SetValue(1);
}

void CInstantCamera::CInstantCameraImpl::Open() {
    CAMERA_LOG(Debug, &m_owner, "--> Open");
    Locked lock(m_lock);
    if (!CheckAttached().IsOpen()) {
        TELL_CONFIGURATIONS(OnOpen, Rethrow);
        // A handler that has opened the device itself, or started a grab that did, has told OnOpened already.
        if (IKovraDevice& device = CheckAttached(); !device.IsOpen()) {
            RunOrUndo([&] { OpenDevice(); },
                      [&] {
                          TearDownDevice();
                          if (IsOpen()) {
                              RunGuarded("closing device because device open failed", [&] { device.Close(); });
                          }
                      });
            RunOrUndo([&] { TELL_CONFIGURATIONS(OnOpened, Rethrow); }, [&] { m_owner.Close(); });
        }
    }
    m_openReasons |= kOpenedByClient;
    CAMERA_LOG(Debug, &m_owner, "<-- Open");
}

void CInstantCamera::CInstantCameraImpl::OpenDevice() {
    m_nodes.AccessModeParamsLocked->SetValue(1);
    AccessModeSet modes = DeviceAccessMode_Stream;
    if (m_nodes.GrabCameraEvents->GetValue()) {
        modes.set(DeviceAccessMode_Event);
    }
    if (!m_nodes.MonitorModeActive->GetValue()) {
        modes.set(DeviceAccessMode_Control);
    }
    if (CBooleanParameter migrationMode(GetTLNodeMap(), kMigrationModeNode); migrationMode.IsValid()) {
        migrationMode.SetValue(m_nodes.MigrationModeActive->GetValue());
    }
    m_device->Open(modes);
    SetUpDevice();
}

void CInstantCamera::CInstantCameraImpl::SetUpDevice() {
    WatchForRemoval();
    if (IsNodeAvailable(m_device->GetNodeMap(), "EventSelector")) {
        m_eventEngine.CreateAdapter(*m_device);
    }
    HookCameraEvents();
    ApplyStaticPoolSize();
}

/// Harmless where there is nothing to undo. It runs for a device that says it is closed, too: one that was unplugged or
/// closed behind the camera's back still holds what the set-up gave it.
void CInstantCamera::CInstantCameraImpl::TearDownDevice() {
    RunGuarded("detaching camera event callback adapter from nodemap", [&] { UnhookCameraEvents(); });
    m_eventEngine.ReleaseAdapter();
    StopWatchingForRemoval();
    m_openReasons = 0;
    RunGuarded("unlocking the access mode parameters", [&] { m_nodes.AccessModeParamsLocked->SetValue(0); });
}

void CInstantCamera::CInstantCameraImpl::Close() {
    CAMERA_LOG(Debug, &m_owner, "--> Close");
    Locked lock(m_lock);
    StopGrabbingForCertain();
    if (IsOpen()) {
        TELL_CONFIGURATIONS(OnClose, GoOn);
        StopGrabbingForCertain();
        TearDownDevice();
        if (m_device != nullptr) {
            RunGuarded("closing the device", [&] { m_device->Close(); });
        }
        TELL_CONFIGURATIONS(OnClosed, GoOn);
    } else if (m_device != nullptr) {
        TearDownDevice();
    }
    CAMERA_LOG(Debug, &m_owner, "<-- Close");
}

IKovraDevice* CInstantCamera::CInstantCameraImpl::DetachDevice() {
    CAMERA_LOG(Debug, &m_owner, "--> DetachDevice");
    Locked lock(m_lock);
    IKovraDevice* device = nullptr;
    if (IKovraDevice* const attached = m_device) {
        StopGrabbingForCertain();
        TELL_CONFIGURATIONS(OnDetach, GoOn);
        // A handler that has let go of the device itself has handed it on, and may even have destroyed it. The device
        // that it may have attached in its place stays.
        if (m_device == attached) {
            device = ReleaseDevice();
        }
        TELL_CONFIGURATIONS(OnDetached, GoOn);
    }
    CAMERA_LOG(Debug, &m_owner, "<-- DetachDevice returns [kovraDev=%zx]", LogId(device));
    return device;
}

void CInstantCamera::CInstantCameraImpl::DestroyDevice() {
    CAMERA_LOG(Debug, &m_owner, "--> DestroyDevice");
    Locked lock(m_lock);
    if (IKovraDevice* const attached = m_device) {
        if (IsOpen()) {
            RunGuarded("calling Close", [&] { m_owner.Close(); });
            if (IsOpen()) {
                Close();
            }
        }
        TELL_CONFIGURATIONS(OnDestroy, GoOn);
        // A handler may have let go of the device meanwhile, and then nothing is destroyed here: not even a device that
        // it has attached in its place.
        if (m_device == attached) {
            DestroyAtFactory(ReleaseDevice());
            TELL_CONFIGURATIONS(OnDestroyed, GoOn);
        }
    }
    CAMERA_LOG(Debug, &m_owner, "<-- DestroyDevice");
}

/// Ends every use of the device, whatever state it or a handler has left the camera in, and answers it.
IKovraDevice* CInstantCamera::CInstantCameraImpl::ReleaseDevice() {
    StopGrabbingForCertain();
    LogDeviceMapping("unwraps");
    TearDownDevice();
    IKovraDevice* const device = m_device;
    ResetDeviceState();
    return device;
}

void CInstantCamera::CInstantCameraImpl::ResetDeviceState() {
    m_device = nullptr;
    m_ownsDevice = false;
    m_isDeviceRemoved = false;
    m_hasStartedAcquisition = false;
    m_grabStopped.Signal();
    m_deviceClass = DeviceClass::NotDetermined;
    m_sfncVersion.reset();
    RunGuarded("resetting pointers to potentially often used nodes", [&] {
        m_triggerSoftware.Release();
        m_acquisitionStatus.Release();
        m_acquisitionStatusSelector.Release();
    });
    RunGuarded("detaching from chunk parser", [&] { m_chunkEngine.SetDevice(nullptr); });
}

/// Gives a derived camera its say, but does not depend on it.
void CInstantCamera::CInstantCameraImpl::StopGrabbingForCertain() {
    if (m_grabEngine.IsGrabbing()) {
        RunGuarded("calling StopGrabbing", [&] { m_owner.StopGrabbing(); });
    }
    if (m_grabEngine.IsGrabbing()) {
        StopGrabbing();
    }
    // A handler that starts a new grab whenever one stops has had its turn.
    if (m_grabEngine.IsGrabbing()) {
        StopEngines();
        UnlockGrabParameters();
    }
}

void CInstantCamera::CInstantCameraImpl::LogDeviceMapping(const char* relation) {
    CAMERA_LOG(Notice, &m_owner, "[kovraDev=%zx][_map_=Camera %s kovraDev]", LogId(m_device), relation);
}

}  // namespace Kovra
