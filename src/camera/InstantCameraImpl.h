#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include <genicam/LockRules.h>
#include <kovra/AcquireContinuousConfiguration.h>
#include <kovra/InstantCamera.h>
#include <kovra/InstantCameraExtensions.h>
#include <kovra/internal/KovraPowerNodeMap.h>

#include "camera/CameraHandlerSet.h"
#include "camera/CameraLock.h"
#include "camera/ChunkParsingEngine.h"
#include "camera/ConfigurationHandlers.h"
#include "camera/DeviceSlot.h"
#include "camera/Grab.h"
#include "camera/GrabSession.h"
#include "camera/InstantCameraNodeMap.h"
#include "camera/SoftwareTrigger.h"

namespace Kovra {

/// All of a camera but its parameter set. It owns its parts, each with its own state and lock rules, and is the only
/// one to sequence them:
/// - the device slot (DeviceSlot): the device, its ownership, why it is open, its removal watch, what was learnt of it;
/// - the configuration handlers (ConfigurationHandlers), told under the camera lock;
/// - the handler set (CameraHandlerSet): the image and camera-event handlers, under locks of their own;
/// - the grab session (GrabSession): the engines, the result objects, the present grab and its loops;
/// - the software trigger (SoftwareTrigger) and the chunk parsing engine (CChunkParsingEngine).
/// No part knows another but the grab session, which starts and stops the chunk parsing engine with each grab, and
/// none calls the camera but through what the camera hands it. Where the camera itself calls one of its own public
/// operations through m_owner, it does so because a derived camera's override must be honoured, and says so there.
///
/// The camera's state is one value (State), changed only by SetState. Each operation checks it with one function of
/// its own, and a handler that calls the camera meets the state as it stands: nothing that was true before handlers
/// were told is assumed afterwards.
///
/// Lock order, outermost first: the image-handler lock, the camera lock (m_lock), the camera-event lock, the lock of
/// the device's node map, then the grab engine's locks. A public operation takes the camera lock itself, and may be
/// called with it held: see CameraLock.
class CInstantCamera::CInstantCameraImpl final : public IInstantCameraExtensions {
public:
    using DeviceClass = DeviceSlot::DeviceClass;

    explicit CInstantCameraImpl(CInstantCamera& owner);
    ~CInstantCameraImpl() override = default;
    CInstantCameraImpl(const CInstantCameraImpl&) = delete;
    CInstantCameraImpl& operator=(const CInstantCameraImpl&) = delete;

    /// The part of destruction that needs the owner to be whole.
    void ShutDown();
    CConfigurationEventHandler* GetDefaultConfiguration() { return &m_defaultConfiguration; }

    // The device.
    void Attach(IKovraDevice* device, ECleanup cleanup);
    void Open();
    void Close();
    IKovraDevice* DetachDevice();
    void DestroyDevice();
    bool IsCameraDeviceRemoved();

    // Grabbing.
    void StartGrabbing(size_t maxImages, EGrabStrategy strategy, bool useGrabLoopThread, bool allowMaxImagesZero);
    void StopGrabbing();
    bool GrabOne(unsigned int timeoutMs, CGrabResultPtr& grabResult, ETimeoutHandling handling);
    bool RetrieveResult(unsigned int timeoutMs, CGrabResultPtr& grabResult, ETimeoutHandling handling);
    bool IsGrabbing();
    size_t GetQueuedBufferCount();
    void SetCameraContext(intptr_t context);
    intptr_t GetCameraContext();
    void SetBufferFactory(IBufferFactory* factory, ECleanup cleanup);
    bool CanWaitForFrameTriggerReady();
    bool WaitForFrameTriggerReady(unsigned int timeoutMs, ETimeoutHandling handling);
    void ExecuteSoftwareTrigger();
    // These take no lock.
    const WaitObject& GetGrabResultWaitObject() { return m_resultReady; }
    const WaitObject& GetGrabStopWaitObject() { return m_grabStopped; }
    CChunkParsingEngine& GetChunkEngine() { return m_chunkEngine; }

    // Handlers.
    void RegisterConfiguration(CConfigurationEventHandler* handler, ERegistrationMode mode, ECleanup cleanup,
                               Cookie cookie);
    void RegisterImageEventHandler(CImageEventHandler* handler, ERegistrationMode mode, ECleanup cleanup,
                                   Cookie cookie);
    void RegisterCameraEventHandler(CCameraEventHandler* handler, CCameraEventMetaData event, ERegistrationMode mode,
                                    ECleanup cleanup, Cookie cookie);
    bool DeregisterConfiguration(Cookie cookie);
    bool DeregisterImageEventHandler(Cookie cookie);
    bool DeregisterCameraEventHandler(Cookie cookie, const gcstring& nodeName);
    void ShutdownEventHandlers();

    // Queries.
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

    // The extension interface.
    void SetExternalLock(IExternalLock* lock) override { m_lock.SetExternal(lock); }
    void SetFlag(bool flag) override { m_extensionFlag = flag; }
    void ProcessCameraEvents() override { DeliverCameraEvents(); }
    void JoinGrabLoopThread() override { JoinGrabLoops(); }

private:
    using Locked = const CameraLock::Guard;
    using Attachment = DeviceSlot::Attachment;
    using Announcement = DeviceSlot::Announcement;

    /// Where the camera stands with its device. Whether the device is open, the device answers, since it may close
    /// itself, as an unplugged one does. What each part knows of its own (why the device is open, whether it was
    /// unplugged, which steps of its life have been announced, whether registrations are refused, whether the grab
    /// started the acquisition) is the part's.
    enum class State {
        kNoDevice,
        /// A device, open or not, and no grab.
        kAttached,
        /// A grab runs.
        kGrabbing,
        /// A grab runs, and its handlers have been told that it stops.
        kStopping,
    };

    // The state, and the checks of the operations.
    void SetState(State next) KOVRA_REQUIRES(m_lock) { m_state = next; }
    bool HasDevice() const KOVRA_REQUIRES(m_lock) { return m_state != State::kNoDevice; }
    bool IsGrabbingNow() const KOVRA_REQUIRES(m_lock) {
        return m_state == State::kGrabbing || m_state == State::kStopping;
    }
    bool IsRunning(const Grab& grab) const KOVRA_REQUIRES(m_lock) { return IsGrabbingNow() && m_grabs.IsCurrent(grab); }
    IKovraDevice& CheckMayUseDevice() const KOVRA_REQUIRES(m_lock) { return m_device.CheckAttached(); }
    /// CheckMayUseDevice for an operation that began with the attachment \p began, which a handler may have ended.
    IKovraDevice& CheckStillAttached(Attachment began) const KOVRA_REQUIRES(m_lock);
    IKovraDevice& CheckMayUseGrabbers(const char* messageIfClosed) const KOVRA_REQUIRES(m_lock);
    void CheckMayStart(size_t maxImages, EGrabStrategy strategy, bool allowMaxImagesZero) const KOVRA_REQUIRES(m_lock);
    void CheckMayTrigger() const KOVRA_REQUIRES(m_lock);

    void TellConfigurations(void (CConfigurationEventHandler::*event)(CInstantCamera&), const char* name,
                            OnHandlerFailure onFailure) KOVRA_REQUIRES(m_lock) {
        m_configurations.Tell(event, name, onFailure);
    }

    // The device's life.
    void LetGoOfDeviceFor(const IKovraDevice* next) KOVRA_REQUIRES(m_lock);
    void AttachNewDevice(IKovraDevice& device, ECleanup cleanup) KOVRA_REQUIRES(m_lock);
    void AdoptOpenDevice() KOVRA_REQUIRES(m_lock);
    void OpenDevice() KOVRA_REQUIRES(m_lock);
    void SetUpDevice() KOVRA_REQUIRES(m_lock);
    void TearDownDevice() KOVRA_REQUIRES(m_lock);
    void CloseDevice(Attachment began) KOVRA_REQUIRES(m_lock);
    void CloseForCertain(Attachment began) KOVRA_REQUIRES(m_lock);
    IKovraDevice* ReleaseDevice(Attachment began) KOVRA_REQUIRES(m_lock);
    IKovraDevice* UnwrapDevice() KOVRA_REQUIRES(m_lock);
    IKovraDevice* ForgetDevice() KOVRA_REQUIRES(m_lock);
    void LogDeviceMapping(const char* relation) KOVRA_REQUIRES(m_lock);
    /// Tells the removal of the present device, once.
    void TellRemoval() KOVRA_REQUIRES(m_lock);
    void OnDeviceRemoved() KOVRA_EXCLUDES(m_lock);
    void JoinDeviceRemovalThread() KOVRA_EXCLUDES(m_lock);

    // Starting and stopping a grab.
    void OpenForGrabbing() KOVRA_REQUIRES(m_lock);
    void StartEngines(size_t maxImages, EGrabStrategy strategy, bool useGrabLoopThread) KOVRA_REQUIRES(m_lock);
    void StopEngines() KOVRA_REQUIRES(m_lock);
    void CloseIfOpenedForGrabbing() KOVRA_REQUIRES(m_lock);
    void UnlockGrabParameters() KOVRA_REQUIRES(m_lock);
    void StopIfRunning(const Grab& grab) KOVRA_REQUIRES(m_lock);
    /// Ends the grab whatever a derived camera or a handler does meanwhile.
    void StopGrabbingForCertain() KOVRA_REQUIRES(m_lock);
    /// Takes the own node map's lock, under which its node calls this too. The rules cannot name that lock: it is
    /// reached through the map's interface.
    void ApplyStaticPoolSize();

    // Retrieving.
    std::shared_ptr<Grab> BeginWaiting() KOVRA_EXCLUDES(m_lock);
    Grab::Outcome WaitForOutcome(Grab& grab, unsigned int timeoutMs) KOVRA_EXCLUDES(m_lock);
    void TakeResult(Grab& grab, Grab::Outcome outcome, unsigned int timeoutMs, ETimeoutHandling handling,
                    CGrabResultPtr& grabResult) KOVRA_EXCLUDES(m_lock);
    void RethrowGrabEngineError(const Grab& grab) KOVRA_REQUIRES(m_lock);
    void NotifyOnGrabError(const char* message) KOVRA_REQUIRES(m_lock);
    void DeliverCameraEvents();

    // The grab loop.
    void StartGrabLoopThread() KOVRA_REQUIRES(m_lock);
    /// Unless a grab runs, waits for the loops of the grabs before. Returns at once inside an operation of the camera,
    /// as in a handler, whose loop may need the camera lock to end; and, unless \p evenUnderLocks, where this thread
    /// holds the camera lock otherwise or any lock that a loop's handlers may be waiting for.
    void JoinGrabLoops(bool evenUnderLocks = false);
    void GrabLoopThreadProc(const Grab& grab) KOVRA_EXCLUDES(m_lock);
    unsigned int PrepareGrabLoopThread() KOVRA_EXCLUDES(m_lock);
    void HandleGrabLoopError(const Grab& grab) KOVRA_EXCLUDES(m_lock);
    bool IsOnGrabLoopThread() const;
    bool IsLoopOfEarlierGrab() const KOVRA_REQUIRES(m_lock);

    GenApi::INodeMap& OrEmpty(GenApi::INodeMap* nodeMap);
    /// Without the camera lock, so that a handler that holds a lock after it may ask.
    DeviceClass GetKnownDeviceClass() const;

    CInstantCamera& m_owner;
    // Guards itself: its nodes take the map's lock, which is the camera lock unless the client has set its own.
    CInstantCameraNodeMapPtr m_nodes;
    CameraLock m_lock KOVRA_ACQUIRED_AFTER(m_handlers.ImageHandlerLock()){m_nodes->GetLock()};

    State m_state KOVRA_GUARDED_BY(m_lock) = State::kNoDevice;
    // Set while the camera is destroyed, and while its registrations end: no device is attached meanwhile.
    std::atomic<bool> m_isDestroying = false;

    DeviceSlot m_device KOVRA_GUARDED_BY(m_lock){m_owner, [this] { OnDeviceRemoved(); }};
    // Set while every registration ends: new ones end before they begin.
    std::atomic<bool> m_isRegistrationBlocked = false;
    ConfigurationHandlers m_configurations KOVRA_GUARDED_BY(m_lock){m_owner, m_isRegistrationBlocked};
    CameraHandlerSet m_handlers{m_owner, m_lock, m_isRegistrationBlocked};
    // Called under the camera lock, but for the pool size, which comes under the own node map's lock and is guarded
    // by the engine's own.
    CChunkParsingEngine m_chunkEngine;
    // Makes its result objects through the owner, so that a derived camera's CreateDeviceSpecificGrabResultData is
    // honoured.
    GrabSession m_grabs KOVRA_GUARDED_BY(m_lock){m_owner, m_nodes, m_chunkEngine,
                                                 [&owner = m_owner] { return owner.CreateGrabResultData(); }};
    // The session's, for its life: waiting on them needs no lock.
    const WaitObject& m_resultReady;
    const WaitObject& m_grabStopped;
    SoftwareTrigger m_trigger KOVRA_GUARDED_BY(m_lock);

    CAcquireContinuousConfiguration m_defaultConfiguration;
    std::atomic<bool> m_extensionFlag = true;

    // Made once, on first use by any thread; it never changes after.
    std::once_flag m_emptyNodeMapMade;
    CKovraPowerNodeMapPtr m_emptyNodeMap;
    const CDeviceInfo m_emptyDeviceInfo{};
    const WaitObjectEx m_neverSignalled = WaitObjectEx::Create(false);
};

}  // namespace Kovra
