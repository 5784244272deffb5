#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include <kovra/AcquireContinuousConfiguration.h>
#include <kovra/BooleanParameter.h>
#include <kovra/CommandParameter.h>
#include <kovra/EnumParameter.h>
#include <kovra/InstantCamera.h>

#include "camera/AttachedDevice.h"
#include "camera/CameraLock.h"
#include "camera/ChunkParsingEngine.h"
#include "camera/EventGrabEngine.h"
#include "camera/EventHandlerRegistry.h"
#include "camera/Grab.h"
#include "camera/GrabEngine.h"
#include "camera/GrabResultDataFactory.h"
#include "camera/InstantCameraNodeMap.h"
#include "camera/InstantCameraQueuePort.h"
#include "runtime/WaitableTimer.h"

/// Tells the configuration handlers an event that takes only the camera: TELL_CONFIGURATIONS(OnOpen, Rethrow).
#define TELL_CONFIGURATIONS(event, onFailure) \
    TellConfigurations(&CConfigurationEventHandler::event, #event, OnHandlerFailure::onFailure)

namespace Kovra {

/// All of a camera but its parameter set. The public operations take the camera lock; the private ones expect it,
/// unless they say otherwise. What a derived camera may override is called through m_owner.
///
/// A handler may call back into the camera, so nothing that was true before handlers were told is assumed afterwards.
class CInstantCamera::CInstantCameraImpl final : public IInstantCameraExtensions, private IGrabEngineObserver {
public:
    // CameraLife.cpp
    explicit CInstantCameraImpl(CInstantCamera& owner);
    ~CInstantCameraImpl() override = default;
    /// The part of destruction that needs the owner to be whole.
    void ShutDown();
    CConfigurationEventHandler* GetDefaultConfiguration() { return &m_defaultConfiguration; }
    void SetExternalLock(IExternalLock* lock) override { m_lock.SetExternal(lock); }
    void SetFlag(bool flag) override { m_extensionFlag = flag; }

    // CameraDevice.cpp
    void Attach(IKovraDevice* device, ECleanup cleanup);
    void Open();
    void Close();
    IKovraDevice* DetachDevice();
    void DestroyDevice();

    // CameraRemoval.cpp
    bool IsCameraDeviceRemoved();

    // CameraGrabbing.cpp
    void StartGrabbing(size_t maxImages, EGrabStrategy strategy, bool useGrabLoopThread, bool allowMaxImagesZero);
    void StopGrabbing();
    bool GrabOne(unsigned int timeoutMs, CGrabResultPtr& grabResult, ETimeoutHandling handling);

    // CameraRetrieval.cpp
    bool RetrieveResult(unsigned int timeoutMs, CGrabResultPtr& grabResult, ETimeoutHandling handling);
    void ProcessCameraEvents() override;

    // CameraGrabLoop.cpp
    void JoinGrabLoopThread() override;

    // CameraTrigger.cpp
    bool CanWaitForFrameTriggerReady();
    bool WaitForFrameTriggerReady(unsigned int timeoutMs, ETimeoutHandling handling);
    void ExecuteSoftwareTrigger();

    // CameraHandlers.cpp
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

    // CameraQueries.cpp
    enum class DeviceClass { GigE, CameraLink, Usb, GenTl, Other, NotDetermined };
    DeviceClass GetDeviceClass();
    bool IsCxp();
    bool IsKovraDeviceAttached();
    bool HasOwnership();
    bool IsOpen();
    bool IsGrabbing();
    size_t GetQueuedBufferCount();
    IKovraDevice& GetDevice();
    const CDeviceInfo& GetDeviceInfo();
    GenApi::INodeMap& GetNodeMap();
    GenApi::INodeMap& GetTLNodeMap();
    GenApi::INodeMap& GetStreamGrabberNodeMap();
    GenApi::INodeMap& GetEventGrabberNodeMap();
    GenApi::INodeMap& GetInstantCameraNodeMap();
    const WaitObject& GetCameraEventWaitObject();
    VersionInfo GetSfncVersion();
    void SetCameraContext(intptr_t context);
    intptr_t GetCameraContext();
    void SetBufferFactory(IBufferFactory* factory, ECleanup cleanup);

    // These take no lock.
    GenApi::INodeMap& GetEmptyNodeMap();
    GenApi::CLock& GetNodeMapLock() { return m_nodes->GetLock(); }
    const WaitObject& GetGrabResultWaitObject() { return m_grabEngine.GetResultReadyEvent(); }
    const WaitObject& GetGrabStopWaitObject() { return m_grabStopped; }
    CChunkParsingEngine& GetChunkEngine() { return m_chunkEngine; }

private:
    using Locked = const CameraLock::Guard;
    using ConfigurationRegistry = CEventHandlerRegistry<CConfigurationEventHandler>;
    using ImageRegistry = CEventHandlerRegistry<CImageEventHandler>;
    using CameraEventRegistry = CEventHandlerRegistry<CCameraEventHandler>;
    using CameraEventEntry = CameraEventRegistry::Entry;

    // Why the device is open. It is closed with the grab that opened it, unless the client has opened it too.
    enum OpenReason : uint32_t { kOpenedByClient = 1, kOpenedForGrabbing = 2 };

    // CameraLife.cpp
    void InitializePriorities();
    int GetDefaultGrabEnginePriority();
    void ApplyStaticPoolSize();  // Under the lock of the own node map, at least.

    // CameraDevice.cpp
    void AttachNewDevice(IKovraDevice& device, ECleanup cleanup);
    void AdoptOpenDevice();
    void OpenDevice();
    void SetUpDevice();
    void TearDownDevice();
    IKovraDevice* ReleaseDevice();
    void ResetDeviceState();
    void StopGrabbingForCertain();
    void LogDeviceMapping(const char* relation);

    // CameraRemoval.cpp
    void WatchForRemoval();
    void StopWatchingForRemoval();
    void OnDeviceRemoved(IKovraDevice* device);  // Without the lock.
    void StartDeviceRemovalThread();
    void DeviceRemovalForwardingThreadProc(const WaitObjects& events);  // Without the lock.
    void JoinDeviceRemovalThread();                                     // Without the lock.

    // CameraGrabbing.cpp
    void CheckMayStart(size_t maxImages, EGrabStrategy strategy, bool allowMaxImagesZero);
    void OpenForGrabbing();
    void StartEngines(size_t maxImages, EGrabStrategy strategy, bool useGrabLoopThread);
    GrabEngineSettings ReadGrabEngineSettings(IStreamGrabber* grabber, size_t maxImages, EGrabStrategy strategy);
    size_t GetMaxNumGrabResults();
    CacheMode GetBufferHandlingMode();
    void StartAcquisition();
    void StopAcquisition();  // Also on the engine's thread, without the lock.
    void OnMaxImagesRetrieved() override;
    void StopEngines();
    void CloseIfOpenedForGrabbing();
    void UnlockGrabParameters();
    bool IsRunning(const Grab& grab) const { return m_grab.get() == &grab && m_grabEngine.IsGrabbing(); }
    void StopIfRunning(const Grab& grab);  // Takes the lock.

    // CameraRetrieval.cpp
    std::shared_ptr<Grab> BeginWaiting();                              // Takes the lock.
    Grab::Outcome WaitForOutcome(Grab& grab, unsigned int timeoutMs);  // Without the lock.
    void TakeResult(Grab& grab, Grab::Outcome outcome, unsigned int timeoutMs, ETimeoutHandling handling,
                    CGrabResultPtr& grabResult);  // Takes the lock.
    void FillResult(Grab& grab, CGrabResultPtr& grabResult);
    void HandleTimeout(unsigned int timeoutMs, ETimeoutHandling handling);
    [[noreturn]] void ThrowNoResultAvailable();
    void RethrowGrabEngineError(const Grab& grab);

    // CameraGrabLoop.cpp
    struct GrabLoopThread;
    void StartGrabLoopThread();
    void GrabLoopThreadProc(const Grab& grab);  // Without the lock, as the next two.
    unsigned int PrepareGrabLoopThread();
    void HandleGrabLoopError(const Grab& grab);
    bool IsOnGrabLoopThread() const;
    bool IsLoopOfEarlierGrab() const;

    // CameraTrigger.cpp
    bool SelectFrameTriggerWait();

    // CameraHandlers.cpp
    void TellConfigurations(void (CConfigurationEventHandler::*event)(CInstantCamera&), const char* name,
                            OnHandlerFailure onFailure);
    void NotifyOnGrabError(const char* message);
    void TellImageHandlers(const CGrabResultPtr& grabResult);  // Without the lock.
    void HookCameraEvent(const std::shared_ptr<CameraEventEntry>& entry);
    void HookCameraEvents();
    void UnhookCameraEvents();

    // CameraQueries.cpp
    IKovraDevice& CheckAttached();
    IKovraDevice& CheckOpen(const char* messageIfClosed);
    GenApi::INodeMap& OrEmpty(GenApi::INodeMap* nodeMap);

    CInstantCamera& m_owner;
    CInstantCameraNodeMapPtr m_nodes;
    CameraLock m_lock{m_nodes->GetLock()};

    // The camera lock guards all members that are not atomic, have no lock of their own and name no other lock.
    AttachedDevice m_device;
    uint32_t m_openReasons = 0;
    std::atomic<DeviceClass> m_deviceClass = DeviceClass::NotDetermined;
    std::optional<VersionInfo> m_sfncVersion;
    CCommandParameter m_triggerSoftware;
    CBooleanParameter m_acquisitionStatus;
    CEnumParameter m_acquisitionStatusSelector;
    CWaitableTimer m_frameTriggerTimer;

    RemovalCallbackHandle m_removalCallback = 0;
    std::atomic<bool> m_isDeviceRemoved = false;
    WaitObjectEx m_removalEvent = WaitObjectEx::Create(false);
    WaitObjectEx m_removalThreadStop = WaitObjectEx::Create(false);
    std::thread m_removalThread;

    CGrabEngine m_grabEngine{&m_owner, *this};
    CInstantCameraQueuePort m_queuePort{m_grabEngine};
    CEventGrabEngine m_eventEngine;
    CChunkParsingEngine m_chunkEngine;
    CReusableGrabResultDataProvider m_results{{}, CacheMode::BoundedFifo};
    std::shared_ptr<IBufferFactory> m_bufferFactory;
    intptr_t m_cameraContext = 0;

    // The present grab, or else the last one.
    std::shared_ptr<Grab> m_grab;
    WaitObjectEx m_grabStopped = WaitObjectEx::Create(false);
    // Guarded by the lock of the device's node map, which the engine's thread can take.
    bool m_hasStartedAcquisition = false;
    // More than one only when a handler starts a grab, and so cannot wait for the loop of the one before.
    std::vector<std::shared_ptr<GrabLoopThread>> m_grabLoops;

    CAcquireContinuousConfiguration m_defaultConfiguration;
    std::atomic<bool> m_isRegistrationBlocked = false;
    // Changed under the camera lock.
    ConfigurationRegistry m_configurations{m_owner, m_isRegistrationBlocked};
    // Makes image notifications one at a time. Image handlers run under it and may call the camera, so the camera never
    // takes it while it holds the camera lock, and their registry, which guards itself, never takes it at all.
    GenApi::CLock m_imageHandlerLock;
    ImageRegistry m_imageHandlers{m_owner, m_isRegistrationBlocked};
    // Guards m_cameraEventHandlers and their hooks, and comes after the camera lock. Shared with the nodes' callbacks,
    // one of which may be on its way in when the camera goes.
    const std::shared_ptr<GenApi::CLock> m_cameraEventLock = std::make_shared<GenApi::CLock>();
    CameraEventRegistry m_cameraEventHandlers{m_owner, m_isRegistrationBlocked};

    std::once_flag m_emptyNodeMapMade;
    CKovraPowerNodeMapPtr m_emptyNodeMap;
    const CDeviceInfo m_emptyDeviceInfo;
    const WaitObjectEx m_neverSignalled = WaitObjectEx::Create(false);
    std::atomic<bool> m_isDestroying = false;
    std::atomic<bool> m_extensionFlag = true;
};

}  // namespace Kovra
