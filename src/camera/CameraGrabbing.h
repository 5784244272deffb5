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
    /// Unless a grab runs, waits for the loops of the grabs before. Returns at once inside an operation of the camera,
    /// as in a handler, whose loop may need the camera lock to end; and, unless \p evenUnderLocks, where this thread
    /// holds the camera lock otherwise or any lock that a loop's handlers may be waiting for.
    void JoinGrabLoops(bool evenUnderLocks = false);

    bool IsGrabbing();
    size_t GetQueuedBufferCount();
    void SetCameraContext(intptr_t context);
    intptr_t GetCameraContext();
    void SetBufferFactory(IBufferFactory* factory, ECleanup cleanup);

    // These take no lock.
    const WaitObject& GetGrabResultWaitObject() { return m_resultReady; }
    const WaitObject& GetGrabStopWaitObject() { return m_grabStopped; }
    CChunkParsingEngine& GetChunkEngine() { return m_chunkEngine; }

protected:
    /// \p createResult makes the result objects of a grab.
    CameraGrabbing(CInstantCamera& owner, std::function<CGrabResultData*()> createResult);

    /// Ends the grab whatever a derived camera or a handler does meanwhile.
    void StopGrabbingForCertain() KOVRA_REQUIRES(m_lock);
    /// Gives the chunk parser the device that is attached, or null.
    void SetChunkDevice(IKovraDevice* device) KOVRA_REQUIRES(m_lock);
    /// Forgets the grabs of the device that goes.
    void ForgetGrabs() KOVRA_REQUIRES(m_lock);
    /// Takes the own node map's lock, under which its node calls this too. The rules cannot name that lock: it is
    /// reached through the map's interface.
    void ApplyStaticPoolSize();

    // The device's life gives it the device's event adapter.
    CEventGrabEngine m_eventEngine KOVRA_GUARDED_BY(m_lock);

private:
    struct GrabLoopThread;

    // Starting and stopping: CameraGrabbing.cpp.
    void InitializePriorities();
    int GetDefaultGrabEnginePriority();
    void CheckMayStart(size_t maxImages, EGrabStrategy strategy, bool allowMaxImagesZero) KOVRA_REQUIRES(m_lock);
    void OpenForGrabbing() KOVRA_REQUIRES(m_lock);
    void StartEngines(size_t maxImages, EGrabStrategy strategy, bool useGrabLoopThread) KOVRA_REQUIRES(m_lock);
    GrabEngineSettings ReadGrabEngineSettings(IStreamGrabber* grabber, size_t maxImages, EGrabStrategy strategy)
        KOVRA_REQUIRES(m_lock);
    size_t GetMaxNumGrabResults();
    CacheMode GetBufferHandlingMode();
    void StartAcquisition() KOVRA_REQUIRES(m_lock);
    /// Also on the engine's thread, without the camera lock.
    void StopAcquisition();
    GenApi::INodeMap* GetDeviceNodeMapWhileGrabbing() const;
    void OnMaxImagesRetrieved() override;
    void StopEngines() KOVRA_REQUIRES(m_lock);
    void CloseIfOpenedForGrabbing() KOVRA_REQUIRES(m_lock);
    void UnlockGrabParameters() KOVRA_REQUIRES(m_lock);
    bool IsRunning(const Grab& grab) const KOVRA_REQUIRES(m_lock) {
        return m_grab.get() == &grab && m_grabEngine.IsGrabbing();
    }
    void StopIfRunning(const Grab& grab) KOVRA_REQUIRES(m_lock);

    // Retrieving: CameraRetrieval.cpp.
    std::shared_ptr<Grab> BeginWaiting() KOVRA_EXCLUDES(m_lock);
    Grab::Outcome WaitForOutcome(Grab& grab, unsigned int timeoutMs) KOVRA_EXCLUDES(m_lock);
    void TakeResult(Grab& grab, Grab::Outcome outcome, unsigned int timeoutMs, ETimeoutHandling handling,
                    CGrabResultPtr& grabResult) KOVRA_EXCLUDES(m_lock);
    void FillResult(Grab& grab, CGrabResultPtr& grabResult) KOVRA_REQUIRES(m_lock);
    void HandleTimeout(unsigned int timeoutMs, ETimeoutHandling handling) KOVRA_REQUIRES(m_lock);
    [[noreturn]] void ThrowNoResultAvailable() KOVRA_REQUIRES(m_lock);
    void RethrowGrabEngineError(const Grab& grab) KOVRA_REQUIRES(m_lock);
    void NotifyOnGrabError(const char* message) KOVRA_REQUIRES(m_lock);

    // The grab loop: CameraGrabLoop.cpp.
    void StartGrabLoopThread() KOVRA_REQUIRES(m_lock);
    void GrabLoopThreadProc(const Grab& grab) KOVRA_EXCLUDES(m_lock);
    unsigned int PrepareGrabLoopThread() KOVRA_EXCLUDES(m_lock);
    void HandleGrabLoopError(const Grab& grab) KOVRA_EXCLUDES(m_lock);
    bool IsOnGrabLoopThread() const;
    bool IsLoopOfEarlierGrab() const KOVRA_REQUIRES(m_lock);

    const std::function<CGrabResultData*()> m_createResult;
    CGrabEngine m_grabEngine KOVRA_GUARDED_BY(m_lock){&m_owner, *this};
    // The engine's, for the engine's life: waiting on it needs no lock.
    const WaitObject& m_resultReady = m_grabEngine.GetResultReadyEvent();
    // Reads the engine's counts, which the engine guards, for any thread.
    CInstantCameraQueuePort m_queuePort{m_grabEngine};
    // Called under the camera lock, but for the pool size, which comes under the own node map's lock and is guarded
    // by the engine's own.
    CChunkParsingEngine m_chunkEngine;
    CReusableGrabResultDataProvider m_results KOVRA_GUARDED_BY(m_lock){{}, CacheMode::BoundedFifo};
    std::shared_ptr<IBufferFactory> m_bufferFactory KOVRA_GUARDED_BY(m_lock);
    intptr_t m_cameraContext KOVRA_GUARDED_BY(m_lock) = 0;

    // The present grab, or else the last one.
    std::shared_ptr<Grab> m_grab KOVRA_GUARDED_BY(m_lock);
    // Signalled and reset under the camera lock; any thread may wait on it.
    WaitObjectEx m_grabStopped = WaitObjectEx::Create(true);
    // Guarded by the lock of the device's node map, which the engine's thread takes. Not KOVRA_GUARDED_BY: that lock
    // is reached through the device, which the rules cannot name.
    bool m_hasStartedAcquisition = false;
    // More than one only when a handler starts a grab, and so cannot wait for the loop of the one before.
    std::vector<std::shared_ptr<GrabLoopThread>> m_grabLoops KOVRA_GUARDED_BY(m_lock);
};

}  // namespace Kovra
