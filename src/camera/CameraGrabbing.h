#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <kovra/InstantCamera.h>

#include "camera/CameraHandlers.h"
#include "camera/ChunkParsingEngine.h"
#include "camera/EventGrabEngine.h"
#include "camera/Grab.h"
#include "camera/GrabEngine.h"
#include "camera/GrabResultDataFactory.h"
#include "camera/InstantCameraQueuePort.h"

namespace Kovra {

/// Grabbing, retrieving and the grab loop: the engines, the present grab, and the client's values that a grab uses.
class CameraGrabbing : public CameraHandlers, private IGrabEngineObserver {
public:
    void StartGrabbing(size_t maxImages, EGrabStrategy strategy, bool useGrabLoopThread, bool allowMaxImagesZero);
    void StopGrabbing();
    bool GrabOne(unsigned int timeoutMs, CGrabResultPtr& grabResult, ETimeoutHandling handling);
    bool RetrieveResult(unsigned int timeoutMs, CGrabResultPtr& grabResult, ETimeoutHandling handling);
    void DeliverCameraEvents();
    /// Unless a grab runs, waits for the loops of the grabs before. Without the lock.
    void JoinGrabLoops();

    bool IsGrabbing();
    size_t GetQueuedBufferCount();
    void SetCameraContext(intptr_t context);
    intptr_t GetCameraContext();
    void SetBufferFactory(IBufferFactory* factory, ECleanup cleanup);

    // These take no lock.
    const WaitObject& GetGrabResultWaitObject() { return m_grabEngine.GetResultReadyEvent(); }
    const WaitObject& GetGrabStopWaitObject() { return m_grabStopped; }
    CChunkParsingEngine& GetChunkEngine() { return m_chunkEngine; }

protected:
    /// \p createResult makes the result objects of a grab.
    CameraGrabbing(CInstantCamera& owner, std::function<CGrabResultData*()> createResult);

    /// Ends the grab whatever a derived camera or a handler does meanwhile.
    void StopGrabbingForCertain();
    /// Gives the chunk parser the device that is attached, or null.
    void SetChunkDevice(IKovraDevice* device);
    /// Forgets the grabs of the device that goes.
    void ForgetGrabs();
    void ApplyStaticPoolSize();  // Under the lock of the own node map, at least.

    // The device's life gives it the device's event adapter.
    CEventGrabEngine m_eventEngine;

private:
    struct GrabLoopThread;

    // Starting and stopping: CameraGrabbing.cpp.
    void InitializePriorities();
    int GetDefaultGrabEnginePriority();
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

    // Retrieving: CameraRetrieval.cpp.
    std::shared_ptr<Grab> BeginWaiting();                              // Takes the lock.
    Grab::Outcome WaitForOutcome(Grab& grab, unsigned int timeoutMs);  // Without the lock.
    void TakeResult(Grab& grab, Grab::Outcome outcome, unsigned int timeoutMs, ETimeoutHandling handling,
                    CGrabResultPtr& grabResult);  // Takes the lock.
    void FillResult(Grab& grab, CGrabResultPtr& grabResult);
    void HandleTimeout(unsigned int timeoutMs, ETimeoutHandling handling);
    [[noreturn]] void ThrowNoResultAvailable();
    void RethrowGrabEngineError(const Grab& grab);
    void NotifyOnGrabError(const char* message);

    // The grab loop: CameraGrabLoop.cpp.
    void StartGrabLoopThread();
    void GrabLoopThreadProc(const Grab& grab);  // Without the lock, as the next two.
    unsigned int PrepareGrabLoopThread();
    void HandleGrabLoopError(const Grab& grab);
    bool IsOnGrabLoopThread() const;
    bool IsLoopOfEarlierGrab() const;

    const std::function<CGrabResultData*()> m_createResult;
    CGrabEngine m_grabEngine{&m_owner, *this};
    CInstantCameraQueuePort m_queuePort{m_grabEngine};
    CChunkParsingEngine m_chunkEngine;
    CReusableGrabResultDataProvider m_results{{}, CacheMode::BoundedFifo};
    std::shared_ptr<IBufferFactory> m_bufferFactory;
    intptr_t m_cameraContext = 0;

    // The present grab, or else the last one.
    std::shared_ptr<Grab> m_grab;
    WaitObjectEx m_grabStopped = WaitObjectEx::Create(true);
    // Guarded by the lock of the device's node map, which the engine's thread can take.
    bool m_hasStartedAcquisition = false;
    // More than one only when a handler starts a grab, and so cannot wait for the loop of the one before.
    std::vector<std::shared_ptr<GrabLoopThread>> m_grabLoops;
};

}  // namespace Kovra
