#include "camera/InstantCameraImpl.h"

#include <new>
#include <optional>
#include <string>
#include <system_error>
#include <utility>

#include <kovra/BooleanParameter.h>
#include <kovra/EventGrabber.h>
#include <kovra/StreamGrabber.h>
#include <kovra/ThreadPriority.h>
#include <kovra/TlFactory.h>

#include "camera/CameraLog.h"
#include "camera/NodeAccess.h"
#include "runtime/CurrentException.h"

/// Tells the configuration handlers an event that takes only the camera: TELL_CONFIGURATIONS(OnOpen, Rethrow).
#define TELL_CONFIGURATIONS(event, onFailure) \
    TellConfigurations(&CConfigurationEventHandler::event, #event, OnHandlerFailure::onFailure)

namespace Kovra {
namespace {

constexpr char kMigrationModeNode[] = "MigrationModeEnable";

gcstring NameOf(const IKovraDevice& device) { return device.GetDeviceInfo().GetFullName(); }

void DestroyAtFactory(IKovraDevice* device) {
    RunGuarded("destroying kovraDev in DestroyDevice", [&] { CTlFactory::GetInstance().DestroyDevice(device); });
}

/// Unchecked, as RunOrUndo is: it only runs \p step, which states the locks that it needs.
template <class Step>
KOVRA_NO_LOCK_RULES void TranslateStandardExceptions(Step step) {
    try {
        step();
    } catch (const std::bad_alloc& e) {
        GENICAM_THROW(BadAllocException, "Out of memory! %s", e.what());
    } catch (const std::exception& e) {
        GENICAM_THROW(GenericException, "Unexpected error! %s", e.what());
    }
}

struct EndWaiting {
    void operator()(Grab* grab) const { grab->hasWaitingThread.store(false, std::memory_order_release); }
};

/// On a grab loop thread, what it was started for.
thread_local struct {
    const CInstantCamera* camera = nullptr;
    const Grab* grab = nullptr;
} t_loop;

}  // namespace

// Construction and destruction.

CInstantCamera::CInstantCameraImpl::CInstantCameraImpl(CInstantCamera& owner)
    : m_owner(owner), m_resultReady(m_grabs.GetResultReadyEvent()), m_grabStopped(m_grabs.GetGrabStopWaitObject()) {
    CAMERA_LOG(Info, &m_owner, "--> Creating CInstantCamera [_sol_=Camera]");
    m_nodes->Connect(&m_grabs.GetQueuePort(), "QueuePort");
    GenApi::Register(*m_nodes.StaticChunkNodeMapPoolSize->GetNode(), [this](GenApi::INode*) { ApplyStaticPoolSize(); });
    CAMERA_LOG(Debug, &m_owner, "<-- Creating CInstantCamera");
}

void CInstantCamera::CInstantCameraImpl::ShutDown() {
    CAMERA_LOG(Debug, &m_owner, "--> Destroying CInstantCamera");
    m_isDestroying = true;
    if (IsKovraDeviceAttached()) {
        // Through the owner, whose derived camera's Attach, and what it calls, are honoured to the last.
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

// The checks of the operations.

IKovraDevice& CInstantCamera::CInstantCameraImpl::CheckMayUseGrabbers(const char* messageIfClosed) const {
    IKovraDevice& device = CheckMayUseDevice();
    if (!m_device.IsOpen()) {
        GENICAM_THROW(RuntimeException, "%s", messageIfClosed);
    }
    return device;
}

IKovraDevice& CInstantCamera::CInstantCameraImpl::CheckStillAttached(Attachment began) const {
    IKovraDevice& device = CheckMayUseDevice();
    if (!m_device.IsStill(began)) {
        GENICAM_THROW(RuntimeException, "A handler has attached another device meanwhile.");
    }
    return device;
}

void CInstantCamera::CInstantCameraImpl::CheckMayStart(size_t maxImages, EGrabStrategy strategy,
                                                       bool allowMaxImagesZero) const {
    IKovraDevice& device = CheckMayUseDevice();
    // A handler told that a grab is to start cannot start another.
    if (IsGrabbingNow() || m_device.IsAnnounced(DeviceSlot::kStartGrabbing)) {
        GENICAM_THROW(RuntimeException, "Grabbing has already been started.");
    }
    if (strategy == GrabStrategy_UpcomingImage && m_device.GetDeviceClass() == DeviceClass::Usb) {
        GENICAM_THROW(RuntimeException, "Grab strategy Upcoming Image is not supported for USB camera devices.");
    }
    if (maxImages == 0 && !allowMaxImagesZero) {
        GENICAM_THROW(OutOfRangeException, "Maximum count of images to grab cannot be 0.");
    }
    if (device.GetStreamGrabber(0) == nullptr) {
        GENICAM_THROW(RuntimeException, "The attached device does not support grabbing.");
    }
}

void CInstantCamera::CInstantCameraImpl::CheckMayTrigger() const {
    if (!IsGrabbingNow()) {
        GENICAM_THROW(RuntimeException, "Grabbing has not been started.");
    }
}

// The device's life.

void CInstantCamera::CInstantCameraImpl::Attach(IKovraDevice* device, ECleanup cleanup) {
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

/// Through the owner: a derived camera's way of letting go of its device, which tells the handlers, is honoured.
void CInstantCamera::CInstantCameraImpl::LetGoOfDeviceFor(const IKovraDevice* next) {
    if (m_device.MustDestroyFor(next)) {
        m_owner.DestroyDevice();
    } else if (HasDevice()) {
        m_owner.DetachDevice();
    }
}

void CInstantCamera::CInstantCameraImpl::AttachNewDevice(IKovraDevice& device, ECleanup cleanup) {
    TELL_CONFIGURATIONS(OnAttach, GoOn);
    // A handler may have attached this device itself, or another one, which then goes as any device does that a new one
    // replaces: with what its handlers are told of that.
    if (m_device.Get() == &device) {
        return;
    }
    LetGoOfDeviceFor(&device);
    if (HasDevice()) {
        GENICAM_THROW(RuntimeException, "Handlers kept attaching other devices while kovraDev %zx was being attached.",
                      LogId(&device));
    }
    m_device.Hold(device, cleanup);
    SetState(State::kAttached);
    m_chunkEngine.SetDevice(&device);
    CBooleanParameter(GetTLNodeMap(), kMigrationModeNode).TrySetValue(m_nodes.MigrationModeActive->GetValue());

    if (m_device.IsOpen()) {
        CAMERA_LOG(Notice, &m_owner, "The kovraDev %zx about to be attached is open, name=%s", LogId(&device),
                   NameOf(device).c_str());
        // The camera's own undoing: nobody has been told of the device yet, so no override has anything to undo.
        RunOrUndo([&]() KOVRA_REQUIRES(m_lock) { AdoptOpenDevice(); },
                  [&]() KOVRA_REQUIRES(m_lock) {
                      // The caller still has the device, and learns of the failure.
                      UnwrapDevice();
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
void CInstantCamera::CInstantCameraImpl::AdoptOpenDevice() {
    m_device.SetOpenReason(DeviceSlot::kOpenedByClient);
    SetUpDevice();
    const AccessModeSet modes = m_device->GetAccessMode();
    m_nodes.GrabCameraEvents->SetValue(modes.test(DeviceAccessMode_Event));
    m_nodes.MonitorModeActive->SetValue(!modes.test(DeviceAccessMode_Control) && modes.test(DeviceAccessMode_Stream));
    SetParamsLocked(m_nodes.AccessModeParamsLocked, true);
}

void CInstantCamera::CInstantCameraImpl::Open() {
    CAMERA_LOG(Debug, &m_owner, "--> Open");
    Locked lock(m_lock);
    const Attachment began = m_device.Current();
    if (!CheckMayUseDevice().IsOpen()) {
        Announcement opening(m_device, began, DeviceSlot::kOpen);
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
                              // A grab that a callback started during the tear-down does not outlive the device's
                              // closing; its stop may close the device itself, or its handlers let go of it.
                              StopGrabbingForCertain();
                              if (m_device.IsStill(began)) {
                                  if (m_device.IsOpen()) {
                                      RunGuarded("closing device because device open failed", [&] { device.Close(); });
                                  }
                                  m_device.ClearOpenReasons();
                              }
                          });
            }
            opening.Settle();
            // Through the owner: handlers and a derived camera may have acted on the opening, and its Close undoes all
            // of it.
            RunOrUndo([&]() KOVRA_REQUIRES(m_lock) { TELL_CONFIGURATIONS(OnOpened, Rethrow); },
                      [&] { m_owner.Close(); });
        }
    }
    if (m_device.IsStill(began)) {
        m_device.AddOpenReason(DeviceSlot::kOpenedByClient);
    }
    CAMERA_LOG(Debug, &m_owner, "<-- Open");
}

void CInstantCamera::CInstantCameraImpl::OpenDevice() {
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

void CInstantCamera::CInstantCameraImpl::SetUpDevice() {
    m_device.WatchForRemoval();
    if (IsNodeAvailable(m_device->GetNodeMap(), "EventSelector")) {
        m_grabs.CreateEventAdapter(*m_device.Get());
    }
    m_handlers.HookCameraEvents(m_lock, m_device->GetNodeMap());
    ApplyStaticPoolSize();
}

/// Harmless where there is nothing to undo. It runs for a device that says it is closed, too: one that was unplugged or
/// closed behind the camera's back still holds what the set-up gave it. Why the device is open stays known until it has
/// closed: a grab that these steps start must not, when it stops, close a device that the client keeps open.
void CInstantCamera::CInstantCameraImpl::TearDownDevice() {
    RunGuarded("detaching camera event callback adapter from nodemap",
               [&]() KOVRA_REQUIRES(m_lock) { m_handlers.UnhookCameraEvents(m_lock); });
    m_grabs.ReleaseEventAdapter();
    m_device.StopWatchingForRemoval();
    RunGuarded("unlocking the access mode parameters", [&] { SetParamsLocked(m_nodes.AccessModeParamsLocked, false); });
}

void CInstantCamera::CInstantCameraImpl::Close() {
    CAMERA_LOG(Debug, &m_owner, "--> Close");
    Locked lock(m_lock);
    const Attachment began = m_device.Current();
    StopGrabbingForCertain();
    // The handlers told that the grab stopped may have let go of the device.
    if (m_device.IsStill(began) && !m_device.IsOpen()) {
        TearDownDevice();
        // The device, or a callback on a setting, may have started a grab during the tear-down, which opened the
        // device again: it ends as any grab does, and the device closes as an open one does, unless its stop closed it.
        StopGrabbingForCertain();
        if (m_device.IsStill(began)) {
            m_device.ClearOpenReasons();
        }
    }
    if (m_device.IsStill(began) && m_device.IsOpen()) {
        CloseDevice(began);
    }
    CAMERA_LOG(Debug, &m_owner, "<-- Close");
}

void CInstantCamera::CInstantCameraImpl::CloseDevice(Attachment began) {
    Announcement closing(m_device, began, DeviceSlot::kClose);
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
    // The device, or a callback on a setting, may have started a grab again during the tear-down: none outlives the
    // device's closing. Its stop may close the device itself.
    StopGrabbingForCertain();
    if (!closing.IsPending()) {
        return;
    }
    RunGuarded("closing the device", [&]() KOVRA_REQUIRES(m_lock) { m_device->Close(); });
    m_device.ClearOpenReasons();
    closing.Settle();
    TELL_CONFIGURATIONS(OnClosed, GoOn);
}

/// Gives a derived camera its say, through the owner, but does not depend on it.
void CInstantCamera::CInstantCameraImpl::CloseForCertain(Attachment began) {
    if (m_device.IsStill(began) && m_device.IsOpen()) {
        RunGuarded("calling Close", [&] { m_owner.Close(); });
        if (m_device.IsStill(began) && m_device.IsOpen()) {
            Close();
        }
    }
}

IKovraDevice* CInstantCamera::CInstantCameraImpl::DetachDevice() {
    CAMERA_LOG(Debug, &m_owner, "--> DetachDevice");
    Locked lock(m_lock);
    IKovraDevice* device = nullptr;
    if (const Attachment began = m_device.Current()) {
        TellRemoval();
        StopGrabbingForCertain();
        Announcement detaching(m_device, began, DeviceSlot::kDetach);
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

void CInstantCamera::CInstantCameraImpl::DestroyDevice() {
    CAMERA_LOG(Debug, &m_owner, "--> DestroyDevice");
    Locked lock(m_lock);
    if (const Attachment began = m_device.Current()) {
        TellRemoval();
        CloseForCertain(began);
        // Also one that was reported while the device was being closed.
        TellRemoval();
        Announcement destroying(m_device, began, DeviceSlot::kDestroy);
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
IKovraDevice* CInstantCamera::CInstantCameraImpl::ReleaseDevice(Attachment began) {
    StopGrabbingForCertain();
    // Unless the handlers told that the grab stopped have let go of it.
    if (!m_device.IsStill(began)) {
        return nullptr;
    }
    LogDeviceMapping("unwraps");
    TearDownDevice();
    // The device reports no removal after its tear-down; one that it reported while it was going is told now.
    TellRemoval();
    // The device, or a callback on a setting, may have started a grab again during the tear-down: none outlives it.
    StopGrabbingForCertain();
    if (!m_device.IsStill(began)) {
        return nullptr;
    }
    return ForgetDevice();
}

/// Undoes the set-up, if any, and forgets the device: for one that nobody has been told of. Its set-up may have let a
/// handler start a grab, though, which ends first, and whose handlers may let go of the device themselves.
IKovraDevice* CInstantCamera::CInstantCameraImpl::UnwrapDevice() {
    const Attachment began = m_device.Current();
    TearDownDevice();
    StopGrabbingForCertain();
    return m_device.IsStill(began) ? ForgetDevice() : nullptr;
}

/// Forgets the device and all that the parts learnt of it, and answers it.
IKovraDevice* CInstantCamera::CInstantCameraImpl::ForgetDevice() {
    IKovraDevice* const device = m_device.LetGo();
    SetState(State::kNoDevice);
    m_grabs.Forget();
    RunGuarded("resetting pointers to potentially often used nodes",
               [&]() KOVRA_REQUIRES(m_lock) { m_trigger.Release(); });
    RunGuarded("detaching from chunk parser", [&] { m_chunkEngine.SetDevice(nullptr); });
    return device;
}

void CInstantCamera::CInstantCameraImpl::LogDeviceMapping(const char* relation) {
    CAMERA_LOG(Notice, &m_owner, "[kovraDev=%zx][_map_=Camera %s kovraDev]", LogId(m_device.Get()), relation);
}

bool CInstantCamera::CInstantCameraImpl::IsCameraDeviceRemoved() {
    Locked lock(m_lock);
    if (!m_device.IsRemoved()) {
        // Clients ask right after an access has failed, when the transport layer's report may still be on its way.
        WaitObject::Sleep(1);
    }
    return m_device.IsRemoved();
}

void CInstantCamera::CInstantCameraImpl::TellRemoval() {
    if (m_device.TakeRemovalToTell()) {
        TELL_CONFIGURATIONS(OnCameraDeviceRemoved, GoOn);
    }
}

/// On the removal watch's thread.
void CInstantCamera::CInstantCameraImpl::OnDeviceRemoved() {
    Locked lock(m_lock);
    // Unless the client has been quicker, and let go of the device, which told the removal first.
    TellRemoval();
}

void CInstantCamera::CInstantCameraImpl::JoinDeviceRemovalThread() {
    std::thread thread;
    {
        Locked lock(m_lock);
        thread = m_device.TakeRemovalThread();
    }
    if (thread.joinable()) {
        thread.join();
        CAMERA_LOG(Notice, &m_owner, "Device removal forwarding thread joined");
    }
}

// Starting and stopping a grab.

void CInstantCamera::CInstantCameraImpl::StartGrabbing(size_t maxImages, EGrabStrategy strategy, bool useGrabLoopThread,
                                                       bool allowMaxImagesZero) {
    CAMERA_LOG(Debug, &m_owner,
               "--> StartGrabbing [maxImages=%zu][strategy=%u][useGrabLoopThread=%d][allowMaxImagesZero=%d]", maxImages,
               static_cast<unsigned int>(strategy), useGrabLoopThread, allowMaxImagesZero);
    JoinGrabLoops();
    Locked lock(m_lock);
    CheckMayStart(maxImages, strategy, allowMaxImagesZero);
    const Attachment began = m_device.Current();
    OpenForGrabbing();
    // The handlers told of the opening may have let go of the device, or started a grab themselves.
    CheckStillAttached(began);
    CheckMayStart(maxImages, strategy, allowMaxImagesZero);
    Announcement starting(m_device, began, DeviceSlot::kStartGrabbing);
    // Each undoing matches how far the news has gone: once the grab has been announced as started, the overridable
    // StopGrabbing ends it, through the owner; before that, only the camera's own locking of the settings is to be
    // undone.
    RunOrUndo(
        [&]() KOVRA_REQUIRES(m_lock) {
            TELL_CONFIGURATIONS(OnGrabStart, Rethrow);
            CheckStillAttached(began);
            TranslateStandardExceptions(
                [&]() KOVRA_REQUIRES(m_lock) { StartEngines(maxImages, strategy, useGrabLoopThread); });
            starting.Settle();
            RunOrUndo([&]() KOVRA_REQUIRES(m_lock) { TELL_CONFIGURATIONS(OnGrabStarted, Rethrow); },
                      [&] { m_owner.StopGrabbing(); });
        },
        [&]() KOVRA_REQUIRES(m_lock) { UnlockGrabParameters(); });
    CAMERA_LOG(Debug, &m_owner, "<-- StartGrabbing");
}

void CInstantCamera::CInstantCameraImpl::OpenForGrabbing() {
    if (!m_device.IsOpen()) {
        const Attachment began = m_device.Current();
        // Through the owner: a derived camera's Open is honoured. The reason that it records is the grab's, unless its
        // handlers have attached another device, which keeps its own.
        m_owner.Open();
        if (m_device.IsStill(began)) {
            m_device.SetOpenReason(DeviceSlot::kOpenedForGrabbing);
        }
    } else {
        m_device.AddOpenReason(DeviceSlot::kOpenedForGrabbing);
    }
}

void CInstantCamera::CInstantCameraImpl::StartEngines(size_t maxImages, EGrabStrategy strategy,
                                                      bool useGrabLoopThread) {
    SetParamsLocked(m_nodes.GrabParamsLocked, true);
    // Written either way: a grab that is started from OnGrabStopped finds the lock of the one before.
    SetParamsLocked(m_nodes.QueueParamsLocked, strategy != GrabStrategy_NewestImages);

    IKovraDevice& device = CheckMayUseDevice();
    m_grabs.StartEngine(device, m_device.GetDeviceClass(), maxImages, strategy, useGrabLoopThread);
    SetState(State::kGrabbing);
    RunOrUndo(
        [&]() KOVRA_REQUIRES(m_lock) {
            m_grabs.StartCompanions(device);
            if (useGrabLoopThread) {
                StartGrabLoopThread();
            }
        },
        // The camera's own StopGrabbing: a derived camera's would meet a grab that it was never told had started.
        [&] { StopGrabbing(); });
}

void CInstantCamera::CInstantCameraImpl::StopGrabbing() {
    CAMERA_LOG(Debug, &m_owner, "--> StopGrabbing");
    Locked lock(m_lock);
    const Attachment began = m_device.Current();
    const std::shared_ptr<Grab> grab = m_grabs.Current();
    // A handler that stops the grab from OnGrabStop is not told again, and leaves nothing to do here.
    if (m_state == State::kGrabbing) {
        SetState(State::kStopping);
        TELL_CONFIGURATIONS(OnGrabStop, GoOn);
    }
    if (grab && IsRunning(*grab)) {
        StopEngines();
        TELL_CONFIGURATIONS(OnGrabStopped, GoOn);
        // The grab opened none but the device that it began with, which a handler may have let go of.
        if (m_device.IsStill(began)) {
            CloseIfOpenedForGrabbing();
        }
        UnlockGrabParameters();
    }
    CAMERA_LOG(Debug, &m_owner, "<-- StopGrabbing");
}

void CInstantCamera::CInstantCameraImpl::StopEngines() {
    m_grabs.Stop();
    SetState(State::kAttached);
}

/// This and the next leave a grab alone that a handler has started meanwhile.
void CInstantCamera::CInstantCameraImpl::CloseIfOpenedForGrabbing() {
    if (!IsGrabbingNow() && !m_device.DropOpenReason(DeviceSlot::kOpenedForGrabbing)) {
        // Through the owner: a derived camera's Close is honoured.
        RunGuarded("calling Close", [&] { m_owner.Close(); });
    }
}

void CInstantCamera::CInstantCameraImpl::UnlockGrabParameters() {
    if (!IsGrabbingNow()) {
        // What can fail here is a client's callback on one of the settings.
        RunGuarded("unlocking the grab parameters", [&] { SetParamsLocked(m_nodes.GrabParamsLocked, false); });
        RunGuarded("unlocking the queue parameters", [&] { SetParamsLocked(m_nodes.QueueParamsLocked, false); });
    }
}

void CInstantCamera::CInstantCameraImpl::StopIfRunning(const Grab& grab) {
    if (IsRunning(grab)) {
        // Through the owner: a derived camera's StopGrabbing is honoured.
        m_owner.StopGrabbing();
    }
}

/// Gives a derived camera its say, through the owner, but does not depend on it.
void CInstantCamera::CInstantCameraImpl::StopGrabbingForCertain() {
    if (IsGrabbingNow()) {
        RunGuarded("calling StopGrabbing", [&] { m_owner.StopGrabbing(); });
    }
    if (IsGrabbingNow()) {
        StopGrabbing();
    }
    // A handler that starts a new grab whenever one stops has had its turn.
    if (IsGrabbingNow()) {
        StopEngines();
        UnlockGrabParameters();
    }
}

void CInstantCamera::CInstantCameraImpl::ApplyStaticPoolSize() {
    const GenApi::AutoLock lock(m_nodes->GetLock());
    if (GenApi::IsReadable(m_nodes.StaticChunkNodeMapPoolSize)) {
        m_chunkEngine.SetStaticPoolSize(static_cast<size_t>(m_nodes.StaticChunkNodeMapPoolSize->GetValue()));
    }
}

bool CInstantCamera::CInstantCameraImpl::GrabOne(unsigned int timeoutMs, CGrabResultPtr& grabResult,
                                                 ETimeoutHandling handling) {
    CAMERA_LOG(Debug, &m_owner, "--> GrabOne [Timeout=%u][CGrabResultPtr=%p][timeoutHandling=%u]", timeoutMs,
               static_cast<void*>(&grabResult), static_cast<unsigned int>(handling));
    // Made of the operations of the owner, so that a derived camera's versions take part, and undo, likewise.
    m_owner.StartGrabbing(1, GrabStrategy_OneByOne, GrabLoop_Caller);
    const bool hasResult =
        RunOrUndo([&] { return m_owner.RetrieveResult(timeoutMs, grabResult, TimeoutHandling_ReturnFalse); },
                  [&] { m_owner.StopGrabbing(); });
    if (!hasResult) {
        m_owner.StopGrabbing();
        if (handling == TimeoutHandling_Throw) {
            GENICAM_THROW(TimeoutException, "Grab timed out.");
        }
        return false;
    }
    const bool succeeded = grabResult->GrabSucceeded();
    CAMERA_LOG(Debug, &m_owner, "<-- GrabOne returns [%u]", static_cast<unsigned int>(succeeded));
    return succeeded;
}

// Retrieving. No lock is held during the wait, and only their own while image handlers run.

bool CInstantCamera::CInstantCameraImpl::RetrieveResult(unsigned int timeoutMs, CGrabResultPtr& grabResult,
                                                        ETimeoutHandling handling) {
    // First, because its buffer may be the only one to grab the next image into.
    grabResult.Release();
    const std::shared_ptr<Grab> grab = BeginWaiting();
    if (!grab) {
        return false;
    }
    const std::unique_ptr<Grab, EndWaiting> waiting(grab.get());

    const auto stopAfterLastImage = [&] {
        if (grab->remainingImages == 0) {
            Locked lock(m_lock);
            StopIfRunning(*grab);
        }
    };
    RunOrUndo(
        [&] {
            TakeResult(*grab, WaitForOutcome(*grab, timeoutMs), timeoutMs, handling, grabResult);
            if (grabResult) {
                m_handlers.TellImageHandlers(grabResult);
            }
        },
        stopAfterLastImage);
    stopAfterLastImage();
    return grabResult.IsValid();
}

/// Makes this thread the one that waits for the present grab. Empty if there is none.
std::shared_ptr<Grab> CInstantCamera::CInstantCameraImpl::BeginWaiting() {
    Locked lock(m_lock);
    if (!IsGrabbingNow() || IsLoopOfEarlierGrab()) {
        return nullptr;
    }
    return m_grabs.BeginWaiting();
}

Grab::Outcome CInstantCamera::CInstantCameraImpl::WaitForOutcome(Grab& grab, unsigned int timeoutMs) {
    const auto pumpCameraEvents = [&] {
        if (grab.hasCameraEvents) {
            DeliverCameraEvents();
        }
    };

    // A result that is ready costs no timer.
    if (grab.stopOrError.Wait(0)) {
        return Grab::kStopOrError;
    }
    pumpCameraEvents();
    if (m_resultReady.Wait(0)) {
        return Grab::kResultReady;
    }
    if (timeoutMs == 0) {
        return Grab::kTimeout;
    }

    grab.timer.Set(timeoutMs);
    unsigned int outcome = Grab::kCameraEvent;
    while (outcome == Grab::kCameraEvent) {
        grab.waitSet.WaitForAny(WaitForever, &outcome);
        pumpCameraEvents();
    }
    grab.timer.Cancel();
    return static_cast<Grab::Outcome>(outcome);
}

void CInstantCamera::CInstantCameraImpl::DeliverCameraEvents() {
    Locked lock(m_lock);
    m_grabs.DeliverCameraEvents();
}

void CInstantCamera::CInstantCameraImpl::TakeResult(Grab& grab, Grab::Outcome outcome, unsigned int timeoutMs,
                                                    ETimeoutHandling handling, CGrabResultPtr& grabResult) {
    Locked lock(m_lock);
    if (outcome == Grab::kStopOrError) {
        RethrowGrabEngineError(grab);
    } else if (!IsRunning(grab)) {
        return;
    } else if (outcome == Grab::kTimeout) {
        m_grabs.HandleTimeout(timeoutMs, handling);
    } else {
        m_grabs.FillResult(grab, grabResult);
        if (!grabResult) {
            RethrowGrabEngineError(grab);
        }
    }
}

void CInstantCamera::CInstantCameraImpl::NotifyOnGrabError(const char* message) {
    // A client that retrieves learns of the failure from the exception that follows.
    if (IsOnGrabLoopThread()) {
        CAMERA_LOG(Error, &m_owner, "OnGrabError msg=%s", message);
    }
    m_configurations.TellGrabError(message);
}

/// If the engine has failed in this grab, ends the grab and throws what it failed with. A grab that has been stopped
/// meanwhile has nothing more to tell: its device may have gone, and another come.
void CInstantCamera::CInstantCameraImpl::RethrowGrabEngineError(const Grab& grab) {
    if (const std::optional<GenericException> error = IsRunning(grab) ? m_grabs.GetError(grab) : std::nullopt) {
        NotifyOnGrabError(error->GetDescription());
        RunGuarded("calling StopGrabbing", [&]() KOVRA_REQUIRES(m_lock) { StopIfRunning(grab); });
        throw GenericException(*error);
    }
}

// The thread that retrieves for a client that has chosen GrabLoop_Camera.

void CInstantCamera::CInstantCameraImpl::StartGrabLoopThread() {
    m_grabs.StartLoop([this](const Grab& grab) { GrabLoopThreadProc(grab); });
}

void CInstantCamera::CInstantCameraImpl::JoinGrabLoops(bool evenUnderLocks) {
    // Before this takes the camera lock itself.
    const bool mayBeAwaited = m_lock.MayBeAwaitedByAnotherThread();
    std::vector<std::shared_ptr<GrabLoopThread>> loops;
    {
        Locked lock(m_lock);
        // A loop needs the camera lock to come to its end, so a handler that runs under it cannot wait for that.
        if (IsGrabbingNow() || lock.IsNested()) {
            return;
        }
        loops = m_grabs.GetLoops();
    }
    if (t_loop.camera == &m_owner) {
        throw std::system_error(std::make_error_code(std::errc::resource_deadlock_would_occur));
    }
    // Nor can a thread that holds the camera lock otherwise, or any lock that the loop's handlers may be waiting for.
    if (mayBeAwaited && !evenUnderLocks) {
        return;
    }
    for (const std::shared_ptr<GrabLoopThread>& loop : loops) {
        loop->Join(m_owner);
    }
}

bool CInstantCamera::CInstantCameraImpl::IsOnGrabLoopThread() const { return t_loop.camera == &m_owner; }

bool CInstantCamera::CInstantCameraImpl::IsLoopOfEarlierGrab() const {
    return t_loop.camera == &m_owner && !m_grabs.IsCurrent(*t_loop.grab);
}

void CInstantCamera::CInstantCameraImpl::GrabLoopThreadProc(const Grab& grab) {
    t_loop = {&m_owner, &grab};
    CAMERA_LOG(Notice, &m_owner, "Grab loop thread started");
    try {
        const unsigned int timeoutMs = PrepareGrabLoopThread();
        CGrabResultPtr result;
        // Through the owner: a derived camera's IsGrabbing and RetrieveResult are honoured.
        while (m_owner.IsGrabbing()) {
            if (!m_owner.RetrieveResult(timeoutMs, result, TimeoutHandling_Throw)) {
                Locked lock(m_lock);
                if (!IsRunning(grab)) {
                    break;
                }
            }
        }
    } catch (...) {
        HandleGrabLoopError(grab);
    }
    CAMERA_LOG(Notice, &m_owner, "Grab loop thread stopped");
}

/// Applies the loop's priority, and answers its time-out.
unsigned int CInstantCamera::CInstantCameraImpl::PrepareGrabLoopThread() {
    Locked lock(m_lock);
    const unsigned int timeoutMs = m_nodes.GrabLoopThreadUseTimeout->GetValue()
                                       ? static_cast<unsigned int>(m_nodes.GrabLoopThreadTimeout->GetValue())
                                       : WaitForever;
    CAMERA_LOG(Notice, &m_owner, "Grab loop thread RetrieveResult [timeout=%u]", timeoutMs);
    if (m_nodes.GrabLoopThreadPriorityOverride->GetValue()) {
        const auto priority = static_cast<int>(m_nodes.GrabLoopThreadPriority->GetValue());
        CAMERA_LOG(Notice, &m_owner, "Grab loop thread set thread [priority=%d][id=%d]", priority,
                   GetCurrentThreadIdentifier());
        SetRTThreadPriority(GetCurrentThreadHandle(), priority);
    }
    return timeoutMs;
}

/// Inside a catch block.
void CInstantCamera::CInstantCameraImpl::HandleGrabLoopError(const Grab& grab) {
    constexpr char kUnknown[] = "Unknown exception caught in grab loop thread.";
    CAMERA_LOG_CAUGHT(&m_owner, "in grab loop thread, msg=%s", "in grab loop thread.");
    const std::optional<std::string> text = CurrentExceptionText();
    RunGuarded("calling StopGrabbing", [&] {
        Locked lock(m_lock);
        if (IsRunning(grab)) {
            NotifyOnGrabError(text ? text->c_str() : kUnknown);
            StopIfRunning(grab);
        }
    });
}

// What a grab answers, and the client's values that it uses.

bool CInstantCamera::CInstantCameraImpl::IsGrabbing() {
    Locked lock(m_lock);
    return IsGrabbingNow();
}

size_t CInstantCamera::CInstantCameraImpl::GetQueuedBufferCount() {
    Locked lock(m_lock);
    return m_grabs.GetQueuedBufferCount();
}

void CInstantCamera::CInstantCameraImpl::SetCameraContext(intptr_t context) {
    Locked lock(m_lock);
    m_grabs.SetCameraContext(context);
}

intptr_t CInstantCamera::CInstantCameraImpl::GetCameraContext() {
    Locked lock(m_lock);
    return m_grabs.GetCameraContext();
}

void CInstantCamera::CInstantCameraImpl::SetBufferFactory(IBufferFactory* factory, ECleanup cleanup) {
    Locked lock(m_lock);
    m_grabs.SetBufferFactory(factory, cleanup);
}

bool CInstantCamera::CInstantCameraImpl::CanWaitForFrameTriggerReady() {
    Locked lock(m_lock);
    return m_trigger.CanWaitForReady();
}

bool CInstantCamera::CInstantCameraImpl::WaitForFrameTriggerReady(unsigned int timeoutMs, ETimeoutHandling handling) {
    Locked lock(m_lock);
    return m_trigger.WaitForReady(timeoutMs, handling);
}

void CInstantCamera::CInstantCameraImpl::ExecuteSoftwareTrigger() {
    Locked lock(m_lock);
    CheckMayTrigger();
    m_trigger.Execute();
}

// Handlers.

void CInstantCamera::CInstantCameraImpl::RegisterConfiguration(CConfigurationEventHandler* handler,
                                                               ERegistrationMode mode, ECleanup cleanup,
                                                               Cookie cookie) {
    Locked lock(m_lock);
    m_configurations.Register(handler, mode, cleanup, cookie);
}

bool CInstantCamera::CInstantCameraImpl::DeregisterConfiguration(Cookie cookie) {
    Locked lock(m_lock);
    return m_configurations.Deregister(cookie);
}

void CInstantCamera::CInstantCameraImpl::RegisterImageEventHandler(CImageEventHandler* handler, ERegistrationMode mode,
                                                                   ECleanup cleanup, Cookie cookie) {
    m_handlers.RegisterImageEventHandler(handler, mode, cleanup, cookie);
}

bool CInstantCamera::CInstantCameraImpl::DeregisterImageEventHandler(Cookie cookie) {
    return m_handlers.DeregisterImageEventHandler(cookie);
}

/// The camera lock is taken only to hook a new registration on an open device: never while the camera-event lock is
/// held, which comes after it.
void CInstantCamera::CInstantCameraImpl::RegisterCameraEventHandler(CCameraEventHandler* handler,
                                                                    CCameraEventMetaData event, ERegistrationMode mode,
                                                                    ECleanup cleanup, Cookie cookie) {
    const std::shared_ptr<CameraHandlerSet::CameraEventEntry> entry =
        m_handlers.AddCameraEventHandler(handler, std::move(event), mode, cleanup, cookie);
    if (!entry) {
        return;
    }
    RunOrUndo(
        [&] {
            Locked lock(m_lock);
            if (m_device.IsOpen()) {
                m_handlers.HookCameraEvent(m_lock, entry, m_device->GetNodeMap());
            }
        },
        [&] { m_handlers.Withdraw(entry); });
    CameraHandlerSet::Announce(*entry);
}

bool CInstantCamera::CInstantCameraImpl::DeregisterCameraEventHandler(Cookie cookie, const gcstring& nodeName) {
    return m_handlers.DeregisterCameraEventHandler(cookie, nodeName);
}

void CInstantCamera::CInstantCameraImpl::ShutdownEventHandlers() {
    const bool wasDestroying = m_isDestroying.exchange(true);
    // A handler told of its end may shut the handlers down itself: the refusal lasts until the outermost shutdown ends.
    const bool wasBlocked = m_isRegistrationBlocked.exchange(true);
    RunGuarded("deregistering all configurations", [&] {
        Locked lock(m_lock);
        m_configurations.Clear();
    });
    m_handlers.Shutdown();
    m_isRegistrationBlocked = wasBlocked;
    m_isDestroying = wasDestroying;
}

// Queries.

auto CInstantCamera::CInstantCameraImpl::GetDeviceClass() -> DeviceClass {
    if (const DeviceClass known = GetKnownDeviceClass(); known != DeviceClass::NotDetermined) {
        return known;
    }
    Locked lock(m_lock);
    return m_device.GetDeviceClass();
}

/// Unchecked: the slot keeps what it has learnt in an atomic, which any thread may read.
KOVRA_NO_LOCK_RULES auto CInstantCamera::CInstantCameraImpl::GetKnownDeviceClass() const -> DeviceClass {
    return m_device.GetKnownDeviceClass();
}

bool CInstantCamera::CInstantCameraImpl::IsCxp() {
    if (GetDeviceClass() != DeviceClass::GenTl) {
        return false;
    }
    // Through the owner: a derived camera's description of its device is honoured. Under the camera lock, which keeps
    // the device, and its description with it, until the description has been read.
    Locked lock(m_lock);
    return m_owner.GetDeviceInfo().GetTLType() == "CXP";
}

bool CInstantCamera::CInstantCameraImpl::IsKovraDeviceAttached() {
    Locked lock(m_lock);
    return HasDevice();
}

bool CInstantCamera::CInstantCameraImpl::HasOwnership() {
    Locked lock(m_lock);
    return m_device.IsOwned();
}

bool CInstantCamera::CInstantCameraImpl::IsOpen() {
    Locked lock(m_lock);
    return m_device.IsOpen();
}

IKovraDevice& CInstantCamera::CInstantCameraImpl::GetDevice() {
    Locked lock(m_lock);
    return CheckMayUseDevice();
}

const CDeviceInfo& CInstantCamera::CInstantCameraImpl::GetDeviceInfo() {
    Locked lock(m_lock);
    return HasDevice() ? m_device->GetDeviceInfo() : m_emptyDeviceInfo;
}

VersionInfo CInstantCamera::CInstantCameraImpl::GetSfncVersion() {
    Locked lock(m_lock);
    return m_device.GetSfncVersion();
}

GenApi::INodeMap& CInstantCamera::CInstantCameraImpl::GetEmptyNodeMap() {
    std::call_once(m_emptyNodeMapMade, [&] { m_emptyNodeMap.Reset(GenApi::CNodeMapFactory::CreateEmptyNodeMap()); });
    return *m_emptyNodeMap;
}

GenApi::INodeMap& CInstantCamera::CInstantCameraImpl::OrEmpty(GenApi::INodeMap* nodeMap) {
    return nodeMap != nullptr ? *nodeMap : GetEmptyNodeMap();
}

GenApi::INodeMap& CInstantCamera::CInstantCameraImpl::GetNodeMap() {
    Locked lock(m_lock);
    return OrEmpty(CheckMayUseDevice().GetNodeMap());
}

GenApi::INodeMap& CInstantCamera::CInstantCameraImpl::GetTLNodeMap() {
    Locked lock(m_lock);
    return OrEmpty(CheckMayUseDevice().GetTLNodeMap());
}

GenApi::INodeMap& CInstantCamera::CInstantCameraImpl::GetStreamGrabberNodeMap() {
    Locked lock(m_lock);
    IStreamGrabber* grabber =
        CheckMayUseGrabbers("Cannot get the stream grabber from a closed device.").GetStreamGrabber(0);
    return OrEmpty(grabber != nullptr ? grabber->GetNodeMap() : nullptr);
}

GenApi::INodeMap& CInstantCamera::CInstantCameraImpl::GetEventGrabberNodeMap() {
    Locked lock(m_lock);
    IEventGrabber* grabber =
        CheckMayUseGrabbers("Cannot get the event grabber from a closed device.").GetEventGrabber();
    return OrEmpty(grabber != nullptr ? grabber->GetNodeMap() : nullptr);
}

GenApi::INodeMap& CInstantCamera::CInstantCameraImpl::GetInstantCameraNodeMap() {
    Locked lock(m_lock);
    return *m_nodes;
}

const WaitObject& CInstantCamera::CInstantCameraImpl::GetCameraEventWaitObject() {
    Locked lock(m_lock);
    const IEventGrabber* grabber = CheckMayUseGrabbers("The device is not open.").GetEventGrabber();
    return grabber != nullptr ? grabber->GetWaitObject() : m_neverSignalled;
}

}  // namespace Kovra
