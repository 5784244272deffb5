#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <kovra/InstantCamera.h>

#include "camera/ChunkParsingEngine.h"
#include "camera/DeviceSlot.h"
#include "camera/EventGrabEngine.h"
#include "camera/Grab.h"
#include "camera/GrabEngine.h"
#include "camera/GrabLoopThread.h"
#include "camera/GrabResultDataFactory.h"
#include "camera/InstantCameraNodeMap.h"
#include "camera/InstantCameraQueuePort.h"

namespace Kovra {

/// What a camera grabs with: the engines, the result objects, the present grab and its loops, and the client's values
/// that a grab uses. It starts and stops what the camera tells it to; the camera decides when, and tells the handlers.
///
/// The camera calls it under the camera lock. Other threads reach it only through the faces that it hands out once
/// (the result-ready and grab-stop events, the queue port) and through the engine's observer, which runs on the
/// engine's thread.
class GrabSession final : private IGrabEngineObserver {
public:
    /// \p nodes are the camera's settings, \p chunks its chunk parsing engine; \p createResult makes the result
    /// objects of a grab.
    GrabSession(const CInstantCamera& camera, CInstantCameraNodeMapPtr& nodes, CChunkParsingEngine& chunks,
                std::function<CGrabResultData*()> createResult);
    GrabSession(const GrabSession&) = delete;
    GrabSession& operator=(const GrabSession&) = delete;

    // The faces that any thread may use, for the session's life.
    const WaitObject& GetResultReadyEvent() { return m_grabEngine.GetResultReadyEvent(); }
    const WaitObject& GetGrabStopWaitObject() const { return m_grabStopped; }
    CInstantCameraQueuePort& GetQueuePort() { return m_queuePort; }

    /// Starts the grab engine on \p device for a new grab, which becomes the present one.
    void StartEngine(IKovraDevice& device, DeviceSlot::DeviceClass deviceClass, size_t maxImages,
                     EGrabStrategy strategy, bool useGrabLoopThread);
    /// Starts what goes with the engine: camera events, chunks, results, and the acquisition where asked.
    void StartCompanions(IKovraDevice& device);
    /// Stops the engines of the present grab.
    void Stop();
    bool IsCurrent(const Grab& grab) const { return m_grab.get() == &grab; }
    /// The present grab, or else the last one; null before the first.
    const std::shared_ptr<Grab>& Current() const { return m_grab; }
    /// Forgets the grabs of the device that goes.
    void Forget();

    /// The device's event adapter, made when it is set up and given back before it is closed.
    void CreateEventAdapter(IKovraDevice& device) { m_eventEngine.CreateAdapter(device); }
    void ReleaseEventAdapter() { m_eventEngine.ReleaseAdapter(); }
    void DeliverCameraEvents() { m_eventEngine.DeliverPendingEvents(); }

    /// Makes this thread the one that waits for the present grab.
    /// \throws RuntimeException if another thread waits already.
    std::shared_ptr<Grab> BeginWaiting();
    /// Hands out the next result of \p grab in \p grabResult. Empty if the engine has failed.
    /// \throws RuntimeException if no result object is free.
    void FillResult(Grab& grab, CGrabResultPtr& grabResult);
    /// \throws TimeoutException with TimeoutHandling_Throw.
    void HandleTimeout(unsigned int timeoutMs, ETimeoutHandling handling);
    /// What the engine has failed with in \p grab, if it has.
    std::optional<GenericException> GetError(const Grab& grab) const;

    /// Starts the loop of the present grab: \p loop on a thread of its own.
    void StartLoop(std::function<void(const Grab&)> loop);
    /// The loops of the grabs so far, to be joined with the camera lock released.
    std::vector<std::shared_ptr<GrabLoopThread>> GetLoops() const { return m_grabLoops; }

    size_t GetQueuedBufferCount() const { return m_grabEngine.GetQueuedCount(); }
    void SetCameraContext(intptr_t context) { m_cameraContext = context; }
    intptr_t GetCameraContext() const { return m_cameraContext; }
    void SetBufferFactory(IBufferFactory* factory, ECleanup cleanup);
    size_t GetMaxNumGrabResults() const;

private:
    GrabEngineSettings ReadSettings(IKovraDevice& device, DeviceSlot::DeviceClass deviceClass, IStreamGrabber* grabber,
                                    size_t maxImages, EGrabStrategy strategy);
    int GetDefaultGrabEnginePriority() const;
    CacheMode GetBufferHandlingMode() const;
    void StartAcquisition();
    /// Also on the engine's thread.
    void StopAcquisition();
    void OnMaxImagesRetrieved() override;
    [[noreturn]] void ThrowNoResultAvailable();

    const CInstantCamera& m_camera;
    CInstantCameraNodeMapPtr& m_nodes;
    CChunkParsingEngine& m_chunkEngine;
    const std::function<CGrabResultData*()> m_createResult;
    CGrabEngine m_grabEngine{&m_camera, *this};
    // Reads the engine's counts, which the engine guards, for any thread.
    CInstantCameraQueuePort m_queuePort{m_grabEngine};
    CEventGrabEngine m_eventEngine;
    CReusableGrabResultDataProvider m_results{{}, CacheMode::BoundedFifo};
    // What the start of the present grab has read of the settings, so that all of the start follows one reading.
    struct {
        // How many result objects the grab may hand out at once.
        size_t resultLimit = 0;
        bool chunkMode = false;
        bool chunkNodeMaps = false;
        bool cameraEvents = false;
        CacheMode cacheMode = CacheMode::BoundedFifo;
    } m_started;
    std::shared_ptr<IBufferFactory> m_bufferFactory;
    intptr_t m_cameraContext = 0;

    std::shared_ptr<Grab> m_grab;
    // Signalled and reset under the camera lock; any thread may wait on it.
    WaitObjectEx m_grabStopped = WaitObjectEx::Create(true);
    // The device's node map, set before the engine's thread starts, which reads it: the device is let go of only after
    // the grab has stopped, and stopping joins that thread.
    GenApi::INodeMap* m_deviceNodeMap = nullptr;
    // Guarded by the lock of the device's node map, which the engine's thread takes. Not KOVRA_GUARDED_BY: that lock
    // is reached through the device, which the rules cannot name.
    bool m_hasStartedAcquisition = false;
    // More than one only when a handler starts a grab, and so cannot wait for the loop of the one before.
    std::vector<std::shared_ptr<GrabLoopThread>> m_grabLoops;
};

}  // namespace Kovra
