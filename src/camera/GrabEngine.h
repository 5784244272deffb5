#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <thread>

#include <boost/circular_buffer.hpp>

#include <genicam/LockRules.h>
#include <genicam/Mutex.h>
#include <kovra/InstantCamera.h>
#include <kovra/StreamGrabber.h>
#include <kovra/WaitObject.h>

#include "camera/BufferDataFactory.h"
#include "camera/OutputQueue.h"

namespace Kovra {

class IGrabEngineObserver {
public:
    /// The last image of a counted grab has arrived. Runs on the engine's thread, without its locks.
    virtual void OnMaxImagesRetrieved() = 0;

protected:
    ~IGrabEngineObserver() = default;
};

struct GrabEngineSettings {
    EGrabStrategy strategy = GrabStrategy_OneByOne;
    size_t bufferCount = 0;
    /// The most buffers to have at the stream grabber at once.
    size_t queueLimit = 0;
    /// 0 for no limit. Counts only with GrabStrategy_OneByOne: the others do not hand out every image.
    uint64_t maxImages = 0;
    bool registerAllFirst = false;
    /// For a stream grabber that states no payload size of its own.
    int64_t cameraPayloadSize = 0;
    int priority = 0;
    bool clearBuffers = false;
    bool useExtendedIds = false;
    CacheMode cacheMode = CacheMode::BoundedFifo;
    std::shared_ptr<IBufferFactory> bufferFactory;
};

/// Keeps a stream grabber supplied with buffers, and moves the filled ones to the output queue on a thread of its own.
/// A buffer that comes back to the cache is queued again at once, by the thread that let go of it.
///
/// The camera calls it under the camera lock, except where it says otherwise. The order of its own locks is:
/// m_queueLock, the buffer cache's mutex, m_errorLock.
class CGrabEngine final : private IReusableItemCacheObserver {
public:
    /// \p camera is for the log.
    CGrabEngine(const void* camera, IGrabEngineObserver& observer);
    CGrabEngine(const CGrabEngine&) = delete;
    CGrabEngine& operator=(const CGrabEngine&) = delete;
    ~CGrabEngine();

    /// If it throws, the engine is idle.
    void Start(IStreamGrabber* grabber, GrabEngineSettings settings);
    /// Logs what fails, and goes on.
    void Stop();
    /// Stays true after an error, until Stop.
    bool IsGrabbing() const { return m_grabber != nullptr; }
    EGrabStrategy GetStrategy() const { return m_settings.strategy; }

    /// Takes the oldest result from the output queue, and the number of those that were dropped before it.
    bool RetrieveResult(GrabQueueElement& element, uint64_t& skipped);

    /// With GrabStrategy_UpcomingImage, has one buffer queued for an image that is yet to be taken.
    void RequestUpcomingImage();
    /// With GrabStrategy_UpcomingImage, takes that buffer back, wherever it is, and discards its result.
    void CancelUpcomingImage();

    /// What has ended the present or the last grab, if anything.
    std::optional<GenericException> GetError() const;

    /// Each grab has an event of its own, so that a thread that waits for one grab cannot miss its end.
    const WaitObject& GetStopOrErrorEvent() const { return m_stopOrError; }

    // These may be called without the camera lock.
    const WaitObject& GetResultReadyEvent() { return m_resultReady; }
    size_t GetQueuedCount() const { return m_queuedCount; }
    size_t GetReadyCount() const;
    size_t GetEmptyBufferCount() const;
    size_t GetOutputQueueSize() const;
    void SetOutputQueueSize(size_t size);

private:
    // Starting and stopping.
    void BeginGrab(IStreamGrabber* grabber, GrabEngineSettings settings);
    void SizeQueues();
    void EnableExtendedIds();
    void RestoreExtendedIds();
    size_t SizeGrabber();
    void ReplaceBufferCache(CBufferDataFactory factory, CacheMode mode);
    void RegisterAllBuffers();
    void StopThread();
    void RetrieveCancelledBuffers();

    // The engine's thread.
    void GrabEngineThreadProc();
    void MoveResultsUntilStopped();
    void MoveOneResult();
    void LogAndStoreThreadError();

    // Traffic with the grabber, under the buffer cache's mutex. The cache calls its observer with the mutex held.
    void OnItemReturned() noexcept override;
    void OnCacheLimitReached() noexcept override;
    void QueueReturnedBuffer() KOVRA_REQUIRES(m_buffers->Mutex());
    void QueueBuffers() KOVRA_EXCLUDES(m_buffers->Mutex());
    void ServeUpcomingImageRequest() KOVRA_REQUIRES(m_buffers->Mutex());
    void ShowBufferAvailable(bool available) KOVRA_REQUIRES(m_buffers->Mutex());
    bool QueueOneBuffer() KOVRA_REQUIRES(m_buffers->Mutex());
    void Register(CBufferData& buffer) KOVRA_REQUIRES(m_buffers->Mutex());
    bool RetrieveFromGrabber(GrabQueueElement& element) KOVRA_REQUIRES(m_buffers->Mutex());

    /// For the cache's observer, which the cache calls with its mutex held.
    void AssumeCacheMutexHeld() const KOVRA_ASSERT_CAPABILITY(m_buffers->Mutex()) {}
    /// While the engine neither runs its thread nor observes the cache, no other thread uses what the cache's mutex
    /// guards here.
    void AssumeAlone() const KOVRA_ASSERT_CAPABILITY(m_buffers->Mutex()) {}
    bool MayQueue() const;
    bool IsUpcoming() const { return m_settings.strategy == GrabStrategy_UpcomingImage; }
    template <class Change>
    void ChangeOutputQueue(size_t added, Change change) KOVRA_EXCLUDES(m_queueLock);
    void ClearOutputQueue();
    void StoreError(const GenericException& error) KOVRA_EXCLUDES(m_errorLock);
    void KeepErrorSignalled();

    const void* const m_camera;
    IGrabEngineObserver& m_observer;

    // Fixed while the thread runs or the engine observes the cache, and so read without a lock. m_grabber and the
    // cache that m_buffers refers to change under m_queueLock as well. Not KOVRA_GUARDED_BY: the rules cannot say
    // "written under a lock, and read without it only while fixed".
    IStreamGrabber* m_grabber = nullptr;
    GrabEngineSettings m_settings;
    bool m_registerPerQueue = false;
    uint64_t m_generation = 0;
    std::optional<bool> m_savedExtendedIds;
    WaitObjectEx m_stopOrError;
    WaitObjectEx m_bufferAvailable = WaitObjectEx::Create(false);
    CReusableBufferProvider m_buffers{{}, CacheMode::BoundedFifo};
    std::thread m_thread;

    // Keeps from the cache what the grabber holds.
    boost::circular_buffer<std::shared_ptr<CBufferData>> m_queuedBuffers KOVRA_GUARDED_BY(m_buffers->Mutex());
    // Changed under the buffer cache's mutex, and read without.
    std::atomic<size_t> m_queuedCount = 0;
    std::atomic<uint64_t> m_timesQueued = 0;
    bool m_isQueueingReturnedBuffer KOVRA_GUARDED_BY(m_buffers->Mutex()) = false;
    // What m_bufferAvailable shows.
    bool m_showsBufferAvailable KOVRA_GUARDED_BY(m_buffers->Mutex()) = false;
    // With GrabStrategy_UpcomingImage: a retrieval waits for a buffer to be queued for it.
    bool m_isUpcomingImageRequested KOVRA_GUARDED_BY(m_buffers->Mutex()) = false;

    // Only the engine's thread uses these while it runs. IDs go on over all grabs.
    uint64_t m_retrievedCount = 0;
    uint64_t m_lastId = 0;

    // Dropping an entry returns its buffer and so takes the cache's mutex: never take this lock while holding that.
    mutable GenApi::Mutex m_queueLock;
    OutputQueue m_outputQueue KOVRA_GUARDED_BY(m_queueLock);
    // The output queue's, for the engine's life: any thread may signal it and wait on it.
    WaitObjectEx& m_resultReady = m_outputQueue.ReadyEvent();
    size_t m_outputQueueSize KOVRA_GUARDED_BY(m_queueLock) = 5;
    std::atomic<uint64_t> m_leftOutputQueue = 0;

    mutable GenApi::Mutex m_errorLock KOVRA_ACQUIRED_AFTER(m_queueLock);
    GenericException m_error KOVRA_GUARDED_BY(m_errorLock);
    std::atomic<bool> m_hasError = false;
};

}  // namespace Kovra
