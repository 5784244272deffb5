// The life of a camera's device: attaching, opening, closing, detaching and destroying it.

#include <kovra/TlFactory.h>

#include "camera/CameraDeviceLife.h"
#include "camera/CameraLog.h"
#include "camera/NodeAccess.h"

namespace Kovra {
namespace {

constexpr char kMigrationModeNode[] = "MigrationModeEnable";

gcstring NameOf(const IKovraDevice& device) { return device.GetDeviceInfo().GetFullName(); }

void DestroyAtFactory(IKovraDevice* device) {
    RunGuarded("destroying kovraDev in DestroyDevice", [&] { CTlFactory::GetInstance().DestroyDevice(device); });
}

}  // namespace

void CameraDeviceLife::Attach(IKovraDevice* device, ECleanup cleanup) {
    CAMERA_LOG(Debug, &m_owner, "--> Attach [kovraDev=%zx][ECleanup=%u]", LogId(device),
               static_cast<unsigned int>(cleanup));
    Locked lock(m_lock);
    LetGoOfDeviceFor(device);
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

/// Through the overridable operations, which tell the handlers.
void CameraDeviceLife::LetGoOfDeviceFor(const IKovraDevice* next) {
    if (m_device.MustDestroyFor(next)) {
        m_owner.DestroyDevice();
    } else if (m_device.IsAttached()) {
        m_owner.DetachDevice();
    }
}

void CameraDeviceLife::AttachNewDevice(IKovraDevice& device, ECleanup cleanup) {
    TELL_CONFIGURATIONS(OnAttach, GoOn);
    // A handler may have attached this device itself, or another one, which then goes as any device does that a new one
    // replaces: with what its handlers are told of that.
    if (m_device.Get() == &device) {
        return;
    }
    LetGoOfDeviceFor(&device);
    if (m_device.IsAttached()) {
        GENICAM_THROW(RuntimeException, "Handlers kept attaching other devices while kovraDev %zx was being attached.",
                      LogId(&device));
    }
    m_device.Hold(device, cleanup);
    SetChunkDevice(&device);
    CBooleanParameter(GetTLNodeMap(), kMigrationModeNode).TrySetValue(m_nodes.MigrationModeActive->GetValue());

    if (IsOpen()) {
        CAMERA_LOG(Notice, &m_owner, "The kovraDev %zx about to be attached is open, name=%s", LogId(&device),
                   NameOf(device).c_str());
        // The camera's own undoing: nobody has been told of the device yet, so no override has anything to undo.
        RunOrUndo([&]() KOVRA_REQUIRES(m_lock) { AdoptOpenDevice(); },
                  [&]() KOVRA_REQUIRES(m_lock) {
                      TearDownDevice();
                      // The caller still has the device, and learns of the failure.
                      m_device.LetGo();
                      ResetDeviceState();
                      CAMERA_LOG(Notice, &m_owner, "Attaching kovraDev %zx has failed, name=%s", LogId(&device),
                                 NameOf(device).c_str());
                  });
    }
    RunGuarded("getting potentially often used nodes",
               [&]() KOVRA_REQUIRES(m_lock) { m_trigger.Attach(device.GetNodeMap()); });

    CAMERA_LOG(Notice, &m_owner, "kovraDev %zx attached, name=%s, [cleanupProcedure=%d]", LogId(&device),
               NameOf(device).c_str(), cleanup);
    LogDeviceMapping("wraps");
    TELL_CONFIGURATIONS(OnAttached, GoOn);
}

/// Makes the camera's settings say how someone else has opened the device.
void CameraDeviceLife::AdoptOpenDevice() {
    m_openReasons = kOpenedByClient;
    SetUpDevice();
    const AccessModeSet modes = m_device->GetAccessMode();
    m_nodes.GrabCameraEvents->SetValue(modes.test(DeviceAccessMode_Event));
    m_nodes.MonitorModeActive->SetValue(!modes.test(DeviceAccessMode_Control) && modes.test(DeviceAccessMode_Stream));
    SetParamsLocked(m_nodes.AccessModeParamsLocked, true);
}

void CameraDeviceLife::Open() {
    CAMERA_LOG(Debug, &m_owner, "--> Open");
    Locked lock(m_lock);
    const Attachment began = m_device.Current();
    if (!CheckAttached().IsOpen()) {
        Announcement opening(m_device, began, AttachedDevice::Open);
        if (opening.IsFirst()) {
            TELL_CONFIGURATIONS(OnOpen, Rethrow);
        }
        IKovraDevice& device = CheckStillAttached(began);
        // Unless a handler has opened the device through the camera, or started a grab that did, and told OnOpened.
        if (opening.IsPending()) {
            if (!device.IsOpen()) {
                // The camera's own undoing, for the same reason: nobody has been told that the device is open.
                RunOrUndo([&]() KOVRA_REQUIRES(m_lock) { OpenDevice(); },
                          [&]() KOVRA_REQUIRES(m_lock) {
                              TearDownDevice();
                              if (IsOpen()) {
                                  RunGuarded("closing device because device open failed", [&] { device.Close(); });
                              }
                          });
            }
            opening.Settle();
            // Handlers and a derived camera may have acted on the opening: the overridable Close undoes all of it.
            RunOrUndo([&]() KOVRA_REQUIRES(m_lock) { TELL_CONFIGURATIONS(OnOpened, Rethrow); },
                      [&] { m_owner.Close(); });
        }
    }
    if (m_device.IsStill(began)) {
        m_openReasons |= kOpenedByClient;
    }
    CAMERA_LOG(Debug, &m_owner, "<-- Open");
}

void CameraDeviceLife::OpenDevice() {
    SetParamsLocked(m_nodes.AccessModeParamsLocked, true);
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

void CameraDeviceLife::SetUpDevice() {
    WatchForRemoval();
    if (IsNodeAvailable(m_device->GetNodeMap(), "EventSelector")) {
        m_eventEngine.CreateAdapter(*m_device.Get());
    }
    HookCameraEvents();
    ApplyStaticPoolSize();
}

/// Harmless where there is nothing to undo. It runs for a device that says it is closed, too: one that was unplugged or
/// closed behind the camera's back still holds what the set-up gave it.
void CameraDeviceLife::TearDownDevice() {
    RunGuarded("detaching camera event callback adapter from nodemap",
               [&]() KOVRA_REQUIRES(m_lock) { UnhookCameraEvents(); });
    m_eventEngine.ReleaseAdapter();
    StopWatchingForRemoval();
    m_openReasons = 0;
    RunGuarded("unlocking the access mode parameters", [&] { SetParamsLocked(m_nodes.AccessModeParamsLocked, false); });
}

void CameraDeviceLife::Close() {
    CAMERA_LOG(Debug, &m_owner, "--> Close");
    Locked lock(m_lock);
    const Attachment began = m_device.Current();
    StopGrabbingForCertain();
    // The handlers told that the grab stopped may have let go of the device.
    if (m_device.IsStill(began)) {
        if (IsOpen()) {
            CloseDevice(began);
        } else {
            TearDownDevice();
        }
    }
    CAMERA_LOG(Debug, &m_owner, "<-- Close");
}

void CameraDeviceLife::CloseDevice(Attachment began) {
    Announcement closing(m_device, began, AttachedDevice::Close);
    if (closing.IsFirst()) {
        TELL_CONFIGURATIONS(OnClose, GoOn);
    }
    // Unless a handler has closed the device through the camera, or let go of it, in the events before.
    if (!closing.IsPending()) {
        return;
    }
    StopGrabbingForCertain();
    if (!closing.IsPending()) {
        return;
    }
    TearDownDevice();
    RunGuarded("closing the device", [&]() KOVRA_REQUIRES(m_lock) { m_device->Close(); });
    closing.Settle();
    TELL_CONFIGURATIONS(OnClosed, GoOn);
}

/// Gives a derived camera its say, but does not depend on it.
void CameraDeviceLife::CloseForCertain(Attachment began) {
    if (m_device.IsStill(began) && IsOpen()) {
        RunGuarded("calling Close", [&] { m_owner.Close(); });
        if (m_device.IsStill(began) && IsOpen()) {
            Close();
        }
    }
}

IKovraDevice* CameraDeviceLife::DetachDevice() {
    CAMERA_LOG(Debug, &m_owner, "--> DetachDevice");
    Locked lock(m_lock);
    IKovraDevice* device = nullptr;
    if (const Attachment began = m_device.Current()) {
        TellRemoval();
        StopGrabbingForCertain();
        Announcement detaching(m_device, began, AttachedDevice::Detach);
        if (detaching.IsFirst()) {
            TELL_CONFIGURATIONS(OnDetach, GoOn);
        }
        // A handler that has let go of the device itself has handed it on, and may even have destroyed it. The device
        // that it may have attached in its place stays.
        if (detaching.IsPending()) {
            device = ReleaseDevice(began);
        }
        if (device != nullptr) {
            TELL_CONFIGURATIONS(OnDetached, GoOn);
        }
    }
    CAMERA_LOG(Debug, &m_owner, "<-- DetachDevice returns [kovraDev=%zx]", LogId(device));
    return device;
}

void CameraDeviceLife::DestroyDevice() {
    CAMERA_LOG(Debug, &m_owner, "--> DestroyDevice");
    Locked lock(m_lock);
    if (const Attachment began = m_device.Current()) {
        TellRemoval();
        CloseForCertain(began);
        // Also one that was reported while the device was being closed.
        TellRemoval();
        Announcement destroying(m_device, began, AttachedDevice::Destroy);
        if (destroying.IsFirst()) {
            TELL_CONFIGURATIONS(OnDestroy, GoOn);
        }
        // A handler may have opened the device again. If one has let go of it, nothing is destroyed here: not even a
        // device that it has attached in its place.
        CloseForCertain(began);
        if (IKovraDevice* const device = destroying.IsPending() ? ReleaseDevice(began) : nullptr) {
            DestroyAtFactory(device);
            TELL_CONFIGURATIONS(OnDestroyed, GoOn);
        }
    }
    CAMERA_LOG(Debug, &m_owner, "<-- DestroyDevice");
}

/// Ends every use of the device of \p began, whatever state it or a handler has left the camera in, and answers it.
IKovraDevice* CameraDeviceLife::ReleaseDevice(Attachment began) {
    StopGrabbingForCertain();
    // Unless the handlers told that the grab stopped have let go of it.
    if (!m_device.IsStill(began)) {
        return nullptr;
    }
    LogDeviceMapping("unwraps");
    TearDownDevice();
    // The device reports no removal after its tear-down; one that it reported while it was going is told now.
    TellRemoval();
    if (!m_device.IsStill(began)) {
        return nullptr;
    }
    IKovraDevice* const device = m_device.LetGo();
    ResetDeviceState();
    return device;
}

void CameraDeviceLife::ResetDeviceState() {
    m_isDeviceRemoved = false;
    m_isRemovalTold = false;
    ForgetGrabs();
    ForgetDevice();
    RunGuarded("resetting pointers to potentially often used nodes",
               [&]() KOVRA_REQUIRES(m_lock) { m_trigger.Release(); });
    RunGuarded("detaching from chunk parser", [&]() KOVRA_REQUIRES(m_lock) { SetChunkDevice(nullptr); });
}

void CameraDeviceLife::LogDeviceMapping(const char* relation) {
    CAMERA_LOG(Notice, &m_owner, "[kovraDev=%zx][_map_=Camera %s kovraDev]", LogId(m_device.Get()), relation);
}

}  // namespace Kovra
