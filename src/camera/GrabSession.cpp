/*
 * Reads a camera's settings for a grab, starts and stops the engines that carry it out, and joins
 * filled buffers with reusable result objects. StartEngine comes first: it stores its reading in
 * m_started and makes the new m_grab, and StartCompanions builds on both. While grabbing,
 * BeginWaiting may ask for an image, FillResult hands one out and HandleTimeout takes the request
 * back. The acquisition can be stopped from the engine's thread too, so its flag is kept under the
 * device node map's lock.
 */
#include "camera/GrabSession.h"

#include <algorithm>
#include <utility>

#include <kovra/CommandParameter.h>
#include <kovra/ThreadPriority.h>

#include "camera/CameraLog.h"
#include "camera/NodeAccess.h"
#include "imagedata/GrabResultPtrImpl.h"

namespace Kovra {
namespace {

size_t CountIn(const GenApi::CIntegerPtr& node) { return static_cast<size_t>(node->GetValue()); }

/// Runs when the camera and the last buffer have let go of a factory, which may be after the camera has gone.
struct CBufferFactoryDeallocator {
    void operator()(IBufferFactory* factory) const noexcept {
        if (!destroy) {
            return;
        }
        const size_t id = LogId(factory);
        CAMERA_LOG(Notice, camera, "DestroyBufferFactory [factory=%zx]", id);
        try {
            factory->DestroyBufferFactory();
        } catch (...) {
            CAMERA_LOG_CAUGHT(camera, "while DestroyBufferFactory is called [factory=%zx][msg=%s]",
                              "while DestroyBufferFactory is called [factory=%zx]", id);
        }
    }

    bool destroy;
    const void* camera;
};

}  // namespace

GrabSession::GrabSession(const CInstantCamera& camera, CInstantCameraNodeMapPtr& nodes, CChunkParsingEngine& chunks,
                         std::function<CGrabResultData*()> createResult)
    : m_camera(camera), m_nodes(nodes), m_chunkEngine(chunks), m_createResult(std::move(createResult)) {
    int lowest = 0;
    int highest = 0;
    GetRTThreadPriorityCapabilities(lowest, highest);
    // The limits are set before the values, because GetDefaultGrabEnginePriority reads its range
    // back from the Max and Min nodes.
    m_nodes.GrabEngineThreadPriority_Max->SetValue(highest);
    m_nodes.GrabLoopThreadPriority_Max->SetValue(highest);
    m_nodes.GrabEngineThreadPriority_Min->SetValue(lowest);
    m_nodes.GrabLoopThreadPriority_Min->SetValue(lowest);
    m_nodes.GrabEngineThreadPriority_Value->SetValue(GetDefaultGrabEnginePriority());
    m_nodes.GrabLoopThreadPriority_Value->SetValue(lowest);
}

// Clamps 25 to the range in the nodes: limits of 1 and 99 give 25, 1 and 15 give 15, and 30 and 99
// give 30.
int GrabSession::GetDefaultGrabEnginePriority() const {
    constexpr int64_t kPreferred = 25;
    const int64_t allowed = std::min(kPreferred, m_nodes.GrabEngineThreadPriority_Max->GetValue());
    return static_cast<int>(std::max(allowed, m_nodes.GrabEngineThreadPriority_Min->GetValue()));
}

// Starting and stopping.

void GrabSession::StartEngine(IKovraDevice& device, DeviceSlot::DeviceClass deviceClass, size_t maxImages,
                              EGrabStrategy strategy, bool useGrabLoopThread) {
    IStreamGrabber* const grabber = device.GetStreamGrabber(0);
    const GrabEngineSettings settings = ReadSettings(device, deviceClass, grabber, maxImages, strategy);
    // A result keeps its buffer until it is free again, so results beyond the buffer count could
    // not be filled. With MaxNumGrabResults at 50 and 3 buffers, the limit is 3.
    m_started.resultLimit = std::min(GetMaxNumGrabResults(), settings.bufferCount);
    m_started.chunkMode = GetBooleanValueOrDefault(device.GetNodeMap(), "ChunkModeActive", false);
    m_started.chunkNodeMaps = m_nodes.ChunkNodeMapsEnable->GetValue();
    m_started.cameraEvents = m_nodes.GrabCameraEvents->GetValue();
    m_started.cacheMode = settings.cacheMode;
    CAMERA_LOG(Notice, &m_camera,
               "Start grabbing with [strategy=%d] [buffers=%zu], [queued=%zu], [results=%zu], [chunks=%d], "
               "[chunknm=%d], [events=%d], [priority=%d], [use_bt=%d], [emptyBuf=%d]",
               strategy, settings.bufferCount, settings.queueLimit, m_started.resultLimit, m_started.chunkMode,
               m_started.chunkNodeMaps, m_started.cameraEvents, settings.priority, useGrabLoopThread,
               settings.clearBuffers);

    auto grab = std::make_shared<Grab>();
    if (maxImages != 0) {
        grab->remainingImages = maxImages;
    }
    m_deviceNodeMap = device.GetNodeMap();
    m_grabEngine.Start(grabber, settings);
    // Only once the engine has started: if Start throws, m_grab still refers to the grab before
    // and m_grabStopped keeps its state.
    m_grab = std::move(grab);
    m_grabStopped.Reset();
}

void GrabSession::StartCompanions(IKovraDevice& device) {
    if (m_started.cameraEvents && IsNodeAvailable(device.GetNodeMap(), "EventSelector")) {
        m_eventEngine.Start(device.GetEventGrabber());
    }
    m_grab->BuildWaitSet(m_grabEngine.GetStopOrErrorEvent(), m_grabEngine.GetResultReadyEvent(),
                         m_eventEngine.GetWaitObject());
    m_chunkEngine.Start(m_started.chunkNodeMaps, m_started.chunkMode);
    m_results.Recreate({m_createResult}, m_started.cacheMode);
    m_results->SetMaxSize(m_started.resultLimit);
    m_results->Prefill();
    // Last, because images can arrive as soon as the command runs, and the result objects and
    // chunk parsing must be ready for them.
    if (m_nodes.AcquisitionStartStopExecutionEnable->GetValue()) {
        StartAcquisition();
    }
}

GrabEngineSettings GrabSession::ReadSettings(IKovraDevice& device, DeviceSlot::DeviceClass deviceClass,
                                             IStreamGrabber* grabber, size_t maxImages, EGrabStrategy strategy) {
    GrabEngineSettings settings;
    settings.strategy = strategy;
    settings.maxImages = maxImages;
    settings.bufferCount = CountIn(m_nodes.MaxNumBuffer);
    // One by one, buffers beyond the image count would stay unused: 10 buffers for 3 images become
    // 3. The other strategies may drop images, so the image count does not bound the buffers they
    // can use.
    if (maxImages != 0 && strategy == GrabStrategy_OneByOne) {
        settings.bufferCount = std::min(settings.bufferCount, maxImages);
    }
    settings.queueLimit = CountIn(m_nodes.MaxNumQueuedBuffer);
    settings.priority = m_nodes.InternalGrabEngineThreadPriorityOverride->GetValue()
                            ? static_cast<int>(m_nodes.InternalGrabEngineThreadPriority->GetValue())
                            : GetDefaultGrabEnginePriority();
    settings.clearBuffers = m_nodes.ClearBufferModeEnable->GetValue();
    settings.registerAllFirst = deviceClass == DeviceSlot::DeviceClass::GenTl && grabber != nullptr &&
                                !GetBooleanValueOrDefault(grabber->GetNodeMap(), "AnnounceAnytimeEnable", false);
    settings.cameraPayloadSize = GetIntegerValueOrDefault(device.GetNodeMap(), "PayloadSize", 0);
    settings.useExtendedIds =
        !GenApi::IsReadable(m_nodes.UseExtendedIdIfAvailable) || m_nodes.UseExtendedIdIfAvailable->GetValue();
    settings.cacheMode = GetBufferHandlingMode();
    settings.bufferFactory = m_bufferFactory;
    return settings;
}

size_t GrabSession::GetMaxNumGrabResults() const { return CountIn(m_nodes.MaxNumGrabResults); }

CacheMode GrabSession::GetBufferHandlingMode() const {
    return m_nodes.BufferHandlingMode->ToString() == "Stream" ? CacheMode::UnboundedFifo : CacheMode::BoundedFifo;
}

void GrabSession::StartAcquisition() {
    if (m_deviceNodeMap != nullptr) {
        // The last image of a short grab can arrive before the command has returned.
        const GenApi::AutoLock lock(m_deviceNodeMap->GetLock());
        CCommandParameter(m_deviceNodeMap, "AcquisitionStart").TryExecute();
        // Set before the lock is released: a stop on the engine's thread that waits for the lock
        // then finds it true and sends its command.
        m_hasStartedAcquisition = true;
    }
}

void GrabSession::StopAcquisition() {
    if (m_deviceNodeMap != nullptr) {
        const GenApi::AutoLock lock(m_deviceNodeMap->GetLock());
        // Clears the flag as it tests it, so a start is followed by at most one stop command. When
        // a counted grab ends, OnMaxImagesRetrieved sends it, and the later Stop finds false and
        // sends none.
        if (std::exchange(m_hasStartedAcquisition, false)) {
            CCommandParameter(m_deviceNodeMap, "AcquisitionStop").TryExecute();
        }
    }
}

void GrabSession::OnMaxImagesRetrieved() {
    RunGuarded("executing acquisition stop from grab thread", [&] { StopAcquisition(); });
}

void GrabSession::Stop() {
    RunGuarded("executing acquisition stop", [&] { StopAcquisition(); });
    m_chunkEngine.Stop();
    m_grabEngine.Stop();
    RunGuarded("releasing allocated grab results", [&] { m_results->SetMaxSize(0); });
    m_eventEngine.Stop();
    m_grabStopped.Signal();
}

// Writes the flag and the pointer without the node map's lock, and so relies on the engine's
// thread having been joined. With the pointer null, StartAcquisition and StopAcquisition do
// nothing.
void GrabSession::Forget() {
    m_hasStartedAcquisition = false;
    m_deviceNodeMap = nullptr;
    m_grabStopped.Signal();
}

// Retrieving.

std::shared_ptr<Grab> GrabSession::BeginWaiting() {
    if (m_grab->hasWaitingThread.load(std::memory_order_acquire)) {
        GENICAM_THROW(RuntimeException, "There is already a thread waiting for a result.");
    }
    // Before the flag is set, so that a throw here does not leave the grab marked as waited for.
    m_grabEngine.RequestUpcomingImage();
    m_grab->hasWaitingThread.store(true, std::memory_order_relaxed);
    return m_grab;
}

void GrabSession::FillResult(Grab& grab, CGrabResultPtr& grabResult) {
    // The result object comes before the image: if none is free, the throw leaves the output queue
    // as it was, and the image can be retrieved later.
    std::shared_ptr<CGrabResultData> result = m_results->GetItem();
    if (!result) {
        ThrowNoResultAvailable();
    }
    GrabQueueElement element;
    uint64_t skipped = 0;
    if (!m_grabEngine.RetrieveResult(element, skipped)) {
        return;
    }
    // The image is used up even if it cannot be completed: a counted grab gets no other in its place.
    if (grab.remainingImages > 0) {
        --*grab.remainingImages;
    }

    // The buffer's context has to be read here, as Fill is given the buffer by move. imageNumber
    // rises only for images taken from the queue, while skipped tells how many were dropped before
    // this one.
    const GrabResultNumbers numbers{.cameraContext = m_cameraContext,
                                    .id = static_cast<int64_t>(element.id),
                                    .imageNumber = ++grab.imageNumber,
                                    .skippedImages = static_cast<int64_t>(skipped),
                                    .bufferContext = element.buffer->context};
    CGrabResultDataImpl& data = result->GetGrabResultDataImpl();
    data.Fill(element.result, std::move(element.buffer), numbers, result);
    // data stays valid, since the move hands over the pointer and not the object. The client's
    // pointer is set before CompleteResult, so an exception there does not take the result away.
    grabResult = CGrabResultPtrImpl(std::move(result));
    m_chunkEngine.CompleteResult(data);
}

void GrabSession::ThrowNoResultAvailable() {
    if (m_chunkEngine.HasParserPerResult()) {
        GENICAM_THROW(RuntimeException,
                      "Cannot retrieve grab result. The maximum number of available grab results has been reached. "
                      "Check the MaxNumGrabResults and the StaticChunkNodeMapPoolSize setting of the camera object.");
    }
    GENICAM_THROW(RuntimeException,
                  "Cannot retrieve grab result. The maximum number of available grab results (%zu) has been reached. "
                  "Check the MaxNumGrabResults setting of the camera object.",
                  GetMaxNumGrabResults());
}

void GrabSession::HandleTimeout(unsigned int timeoutMs, ETimeoutHandling handling) {
    if (timeoutMs != 0) {
        CAMERA_LOG(Info, &m_camera, "Grab timed out. [timeout=%u][queued_buffers=%zu]", timeoutMs,
                   m_grabEngine.GetQueuedCount());
    }
    // Comes before the return and the throws, so that no buffer stays queued for a retrieval that
    // has given up. This takes back the buffer of GrabStrategy_UpcomingImage, which is why the
    // check for missing buffers leaves that strategy out.
    m_grabEngine.CancelUpcomingImage();
    if (handling != TimeoutHandling_Throw) {
        return;
    }
    if (m_grabEngine.GetStrategy() != GrabStrategy_UpcomingImage && m_grabEngine.GetQueuedCount() == 0) {
        GENICAM_THROW(TimeoutException, "Grab timed out. No buffers are available for grabbing.");
    }
    GENICAM_THROW(TimeoutException,
                  "Grab timed out. Possible reasons are: The image transport from the camera device is not working "
                  "properly, e.g., all GigE network packets for streaming are dropped; The camera uses explicit "
                  "triggering (see TriggerSelector for more information) and has not been triggered; Single frame "
                  "acquisition mode is used and one frame has already been acquired; The acquisition has not been "
                  "started or has been stopped.");
}

std::optional<GenericException> GrabSession::GetError(const Grab& grab) const {
    // The engine keeps the error of its present or last grab alone, so an older grab gets no error
    // rather than that of another.
    return IsCurrent(grab) ? m_grabEngine.GetError() : std::nullopt;
}

// The loops.

void GrabSession::StartLoop(std::function<void(const Grab&)> loop) {
    std::erase_if(m_grabLoops, [&](const std::shared_ptr<GrabLoopThread>& ended) {
        // Read once, so that joining and erasing follow the same answer: a loop that ended between
        // two reads could be erased unjoined, and destroying a joinable std::thread ends the
        // program.
        const bool hasEnded = ended->hasEnded;
        if (hasEnded) {
            ended->Join(m_camera);
        }
        return hasEnded;
    });

    // Room first, so that keeping the loop cannot fail once its thread runs.
    m_grabLoops.reserve(m_grabLoops.size() + 1);
    auto thread = std::make_shared<GrabLoopThread>();
    // The thread holds its own grab, which may no longer be m_grab when the loop ends. The
    // reference to hasEnded stays valid because m_grabLoops keeps the object until the thread has
    // been joined.
    thread->thread = std::thread([loop = std::move(loop), grab = m_grab, &hasEnded = thread->hasEnded] {
        loop(*grab);
        hasEnded = true;
    });
    m_grabLoops.push_back(std::move(thread));
}

// The client's values.

void GrabSession::SetBufferFactory(IBufferFactory* factory, ECleanup cleanup) {
    // Letting go of the present factory must not destroy it when it is also the new one.
    if (factory != m_bufferFactory.get()) {
        m_bufferFactory.reset();
    }
    if (factory == nullptr) {
        return;
    }
    CAMERA_LOG(Notice, &m_camera, "Setting buffer factory [factory=%zx]", LogId(factory));
    const CBufferFactoryDeallocator deallocator{cleanup == Cleanup_Destroy, &m_camera};
    // Still set means the same factory: its deleter is replaced in place, which also holds for
    // buffers that share ownership. A second, separate shared_ptr to the raw pointer could destroy
    // the factory twice.
    if (m_bufferFactory) {
        *std::get_deleter<CBufferFactoryDeallocator>(m_bufferFactory) = deallocator;
    } else {
        m_bufferFactory.reset(factory, deallocator);
    }
}

}  // namespace Kovra
