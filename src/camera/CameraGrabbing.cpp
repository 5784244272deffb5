// Starting and stopping a grab.

#include "camera/CameraGrabbing.h"

#include <algorithm>
#include <new>
#include <utility>

#include <kovra/CommandParameter.h>
#include <kovra/ThreadPriority.h>

#include "camera/CameraLog.h"
#include "camera/NodeAccess.h"

namespace Kovra {
namespace {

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

size_t CountIn(const GenApi::CIntegerPtr& node) { return static_cast<size_t>(node->GetValue()); }

}  // namespace

CameraGrabbing::CameraGrabbing(CInstantCamera& owner, std::function<CGrabResultData*()> createResult)
    : CameraHandlers(owner), m_createResult(std::move(createResult)) {
    InitializePriorities();
    m_nodes->Connect(&m_queuePort, "QueuePort");
    GenApi::Register(*m_nodes.StaticChunkNodeMapPoolSize->GetNode(), [this](GenApi::INode*) { ApplyStaticPoolSize(); });
}

void CameraGrabbing::InitializePriorities() {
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

int CameraGrabbing::GetDefaultGrabEnginePriority() {
    constexpr int64_t kPreferred = 25;
    const int64_t allowed = std::min(kPreferred, m_nodes.GrabEngineThreadPriority_Max->GetValue());
    return static_cast<int>(std::max(allowed, m_nodes.GrabEngineThreadPriority_Min->GetValue()));
}

void CameraGrabbing::ApplyStaticPoolSize() {
    const GenApi::AutoLock lock(m_nodes->GetLock());
    if (GenApi::IsReadable(m_nodes.StaticChunkNodeMapPoolSize)) {
        m_chunkEngine.SetStaticPoolSize(static_cast<size_t>(m_nodes.StaticChunkNodeMapPoolSize->GetValue()));
    }
}

void CameraGrabbing::StartGrabbing(size_t maxImages, EGrabStrategy strategy, bool useGrabLoopThread,
                                   bool allowMaxImagesZero) {
    CAMERA_LOG(Debug, &m_owner,
               "--> StartGrabbing [maxImages=%zu][strategy=%u][useGrabLoopThread=%d][allowMaxImagesZero=%d]", maxImages,
               static_cast<unsigned int>(strategy), useGrabLoopThread, allowMaxImagesZero);
    JoinGrabLoops();
    Locked lock(m_lock);
    CheckMayStart(maxImages, strategy, allowMaxImagesZero);
    const AttachedDevice::Attachment began = m_device.Current();
    OpenForGrabbing();
    // The handlers told of the opening may have let go of the device, or started a grab themselves.
    CheckStillAttached(began);
    CheckMayStart(maxImages, strategy, allowMaxImagesZero);
    AttachedDevice::Announcement starting(m_device, began, AttachedDevice::StartGrabbing);
    // Each undoing matches how far the news has gone: once the grab has been announced as started, the overridable
    // StopGrabbing ends it; before that, only the camera's own locking of the settings is to be undone.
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
    if (m_grabEngine.IsGrabbing()) {
        m_grabStopped.Reset();
    }
    CAMERA_LOG(Debug, &m_owner, "<-- StartGrabbing");
}

void CameraGrabbing::CheckMayStart(size_t maxImages, EGrabStrategy strategy, bool allowMaxImagesZero) {
    IKovraDevice& device = CheckAttached();
    // A handler told that a grab is to start cannot start another.
    if (m_grabEngine.IsGrabbing() || m_device.IsAnnounced(AttachedDevice::StartGrabbing)) {
        GENICAM_THROW(RuntimeException, "Grabbing has already been started.");
    }
    if (strategy == GrabStrategy_UpcomingImage && GetDeviceClass() == DeviceClass::Usb) {
        GENICAM_THROW(RuntimeException, "Grab strategy Upcoming Image is not supported for USB camera devices.");
    }
    if (maxImages == 0 && !allowMaxImagesZero) {
        GENICAM_THROW(OutOfRangeException, "Maximum count of images to grab cannot be 0.");
    }
    if (device.GetStreamGrabber(0) == nullptr) {
        GENICAM_THROW(RuntimeException, "The attached device does not support grabbing.");
    }
}

void CameraGrabbing::OpenForGrabbing() {
    if (!IsOpen()) {
        m_owner.Open();
        m_openReasons = 0;
    }
    m_openReasons |= kOpenedForGrabbing;
}

void CameraGrabbing::StartEngines(size_t maxImages, EGrabStrategy strategy, bool useGrabLoopThread) {
    SetParamsLocked(m_nodes.GrabParamsLocked, true);
    // Written either way: a grab that is started from OnGrabStopped finds the lock of the one before.
    SetParamsLocked(m_nodes.QueueParamsLocked, strategy != GrabStrategy_NewestImages);

    IKovraDevice& device = CheckAttached();
    IStreamGrabber* const grabber = device.GetStreamGrabber(0);
    const GrabEngineSettings settings = ReadGrabEngineSettings(grabber, maxImages, strategy);
    const size_t results = std::min(GetMaxNumGrabResults(), settings.bufferCount);
    const bool chunkMode = GetBooleanValueOrDefault(device.GetNodeMap(), "ChunkModeActive", false);
    const bool chunkNodeMaps = m_nodes.ChunkNodeMapsEnable->GetValue();
    const bool events = m_nodes.GrabCameraEvents->GetValue();
    CAMERA_LOG(Notice, &m_owner,
               "Start grabbing with [strategy=%d] [buffers=%zu], [queued=%zu], [results=%zu], [chunks=%d], "
               "[chunknm=%d], [events=%d], [priority=%d], [use_bt=%d], [emptyBuf=%d]",
               strategy, settings.bufferCount, settings.queueLimit, results, chunkMode, chunkNodeMaps, events,
               settings.priority, useGrabLoopThread, settings.clearBuffers);

    auto grab = std::make_shared<Grab>();
    if (maxImages != 0) {
        grab->remainingImages = maxImages;
    }
    m_grabEngine.Start(grabber, settings);
    m_grab = std::move(grab);
    RunOrUndo(
        [&]() KOVRA_REQUIRES(m_lock) {
            if (events && IsNodeAvailable(device.GetNodeMap(), "EventSelector")) {
                m_eventEngine.Start(device.GetEventGrabber());
            }
            m_grab->BuildWaitSet(m_grabEngine.GetStopOrErrorEvent(), m_grabEngine.GetResultReadyEvent(),
                                 m_eventEngine.GetWaitObject());
            m_chunkEngine.Start(chunkNodeMaps, chunkMode);
            m_results.Recreate({m_createResult}, settings.cacheMode);
            m_results->SetMaxSize(results);
            m_results->Prefill();
            if (m_nodes.AcquisitionStartStopExecutionEnable->GetValue()) {
                StartAcquisition();
            }
            if (useGrabLoopThread) {
                StartGrabLoopThread();
            }
        },
        // The camera's own StopGrabbing: a derived camera's would meet a grab that it was never told had started.
        [&] { StopGrabbing(); });
}

GrabEngineSettings CameraGrabbing::ReadGrabEngineSettings(IStreamGrabber* grabber, size_t maxImages,
                                                          EGrabStrategy strategy) {
    GrabEngineSettings settings;
    settings.strategy = strategy;
    settings.maxImages = maxImages;
    settings.bufferCount = CountIn(m_nodes.MaxNumBuffer);
    if (maxImages != 0 && strategy == GrabStrategy_OneByOne) {
        settings.bufferCount = std::min(settings.bufferCount, maxImages);
    }
    settings.queueLimit = CountIn(m_nodes.MaxNumQueuedBuffer);
    settings.priority = m_nodes.InternalGrabEngineThreadPriorityOverride->GetValue()
                            ? static_cast<int>(m_nodes.InternalGrabEngineThreadPriority->GetValue())
                            : GetDefaultGrabEnginePriority();
    settings.clearBuffers = m_nodes.ClearBufferModeEnable->GetValue();
    settings.registerAllFirst = GetDeviceClass() == DeviceClass::GenTl && grabber != nullptr &&
                                !GetBooleanValueOrDefault(grabber->GetNodeMap(), "AnnounceAnytimeEnable", false);
    settings.cameraPayloadSize = GetIntegerValueOrDefault(m_device->GetNodeMap(), "PayloadSize", 0);
    settings.useExtendedIds =
        !GenApi::IsReadable(m_nodes.UseExtendedIdIfAvailable) || m_nodes.UseExtendedIdIfAvailable->GetValue();
    settings.cacheMode = GetBufferHandlingMode();
    settings.bufferFactory = m_bufferFactory;
    return settings;
}

size_t CameraGrabbing::GetMaxNumGrabResults() { return CountIn(m_nodes.MaxNumGrabResults); }

CacheMode CameraGrabbing::GetBufferHandlingMode() {
    return m_nodes.BufferHandlingMode->ToString() == "Stream" ? CacheMode::UnboundedFifo : CacheMode::BoundedFifo;
}

void CameraGrabbing::StartAcquisition() {
    if (GenApi::INodeMap* const nodeMap = m_device->GetNodeMap()) {
        // The last image of a short grab can arrive before the command has returned.
        const GenApi::AutoLock lock(nodeMap->GetLock());
        CCommandParameter(nodeMap, "AcquisitionStart").TryExecute();
        m_hasStartedAcquisition = true;
    }
}

void CameraGrabbing::StopAcquisition() {
    if (GenApi::INodeMap* const nodeMap = GetDeviceNodeMapWhileGrabbing()) {
        const GenApi::AutoLock lock(nodeMap->GetLock());
        if (std::exchange(m_hasStartedAcquisition, false)) {
            CCommandParameter(nodeMap, "AcquisitionStop").TryExecute();
        }
    }
}

/// The engine's thread reads the device without the camera lock: the device is let go only after the grab has
/// stopped, and stopping joins that thread.
KOVRA_NO_LOCK_RULES GenApi::INodeMap* CameraGrabbing::GetDeviceNodeMapWhileGrabbing() const {
    return m_device->GetNodeMap();
}

void CameraGrabbing::OnMaxImagesRetrieved() {
    RunGuarded("executing acquisition stop from grab thread", [&] { StopAcquisition(); });
}

void CameraGrabbing::StopGrabbing() {
    CAMERA_LOG(Debug, &m_owner, "--> StopGrabbing");
    Locked lock(m_lock);
    const AttachedDevice::Attachment began = m_device.Current();
    const std::shared_ptr<Grab> grab = m_grab;
    // A handler that stops the grab from OnGrabStop is not told again, and leaves nothing to do here.
    if (m_grabEngine.IsGrabbing() && !std::exchange(grab->isStopping, true)) {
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

void CameraGrabbing::StopEngines() {
    RunGuarded("executing acquisition stop", [&] { StopAcquisition(); });
    m_chunkEngine.Stop();
    m_grabEngine.Stop();
    RunGuarded("releasing allocated grab results", [&]() KOVRA_REQUIRES(m_lock) { m_results->SetMaxSize(0); });
    m_eventEngine.Stop();
    m_grabStopped.Signal();
}

/// This and the next leave a grab alone that a handler has started meanwhile.
void CameraGrabbing::CloseIfOpenedForGrabbing() {
    if (!m_grabEngine.IsGrabbing()) {
        m_openReasons &= ~kOpenedForGrabbing;
        if (m_openReasons == 0) {
            RunGuarded("calling Close", [&] { m_owner.Close(); });
        }
    }
}

void CameraGrabbing::UnlockGrabParameters() {
    if (!m_grabEngine.IsGrabbing()) {
        // What can fail here is a client's callback on one of the settings.
        RunGuarded("unlocking the grab parameters", [&] { SetParamsLocked(m_nodes.GrabParamsLocked, false); });
        RunGuarded("unlocking the queue parameters", [&] { SetParamsLocked(m_nodes.QueueParamsLocked, false); });
    }
}

void CameraGrabbing::StopIfRunning(const Grab& grab) {
    if (IsRunning(grab)) {
        m_owner.StopGrabbing();
    }
}

/// Gives a derived camera its say, but does not depend on it.
void CameraGrabbing::StopGrabbingForCertain() {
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

void CameraGrabbing::SetChunkDevice(IKovraDevice* device) { m_chunkEngine.SetDevice(device); }

void CameraGrabbing::ForgetGrabs() {
    m_hasStartedAcquisition = false;
    m_grabStopped.Signal();
}

bool CameraGrabbing::GrabOne(unsigned int timeoutMs, CGrabResultPtr& grabResult, ETimeoutHandling handling) {
    CAMERA_LOG(Debug, &m_owner, "--> GrabOne [Timeout=%u][CGrabResultPtr=%p][timeoutHandling=%u]", timeoutMs,
               static_cast<void*>(&grabResult), static_cast<unsigned int>(handling));
    // Made of the overridable operations, so that a derived camera's versions take part, and undo, likewise.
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

}  // namespace Kovra
