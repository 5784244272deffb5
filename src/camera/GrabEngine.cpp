/*
 * Keeps a stream grabber supplied with buffers and passes its images on to clients. QueueOneBuffer
 * takes a buffer from the cache to the grabber; the engine's thread fetches it back and puts it in
 * the output queue, from which RetrieveResult gives it to a client. When the buffer returns to the
 * cache, OnItemReturned may queue it again at once. The cache's mutex covers the traffic with the
 * grabber, m_queueLock the output queue and m_errorLock the stored error. Failures on the thread
 * or in a cache callback are stored and signalled, not thrown.
 */
#include "camera/GrabEngine.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include <kovra/ThreadPriority.h>
#include <kovra/WaitObjects.h>

#include "camera/CameraLog.h"
#include "camera/NodeAccess.h"
#include "runtime/CurrentException.h"

namespace Kovra {
namespace {

constexpr char kExtendedIdsNode[] = "UseExtendedIdIfAvailable";
constexpr unsigned int kCancelTimeoutMs = 5000;

GenericException NoError() { return GenericException("No exception triggered by grab engine thread yet."); }

/// Inside a catch block: a copy of the exception as a GenericException.
GenericException CurrentAsGenericException(const char* activity) {
    return SortCurrentException(
        [](const GenericException& e) { return e; },
        [&](const std::exception& e) {
            return GenericException(GenICam::FormatDescription("Exception caught %s, msg=%s", activity, e.what()),
                                    __FILE__, __LINE__);
        },
        [&] {
            return GenericException(GenICam::FormatDescription("Unknown exception caught %s.", activity), __FILE__,
                                    __LINE__);
        });
}

/// Why the engine's thread wakes.
enum class WakeReason { Stop, BufferAvailable, ResultAtGrabber };

/// The objects that the engine's thread waits for, each with the reason that it stands for.
class WakeSet {
public:
    // Both lists grow together, so the index that the wait reports also finds the reason.
    void Add(const WaitObject& object, WakeReason reason) {
        m_objects.Add(object);
        m_reasons.push_back(reason);
    }

    WakeReason Wait() const {
        unsigned int index = 0;
        if (!m_objects.WaitForAny(WaitForever, &index)) {
            GENICAM_THROW(RuntimeException, "Unexpected timeout in grab engine thread.");
        }
        if (index >= m_reasons.size()) {
            GENICAM_THROW(RuntimeException, "Unexpected id of signaled wait object in grab engine thread.");
        }
        return m_reasons[index];
    }

private:
    WaitObjects m_objects;
    std::vector<WakeReason> m_reasons;
};

// Answers false rather than round. With a minimum of 16 and an increment of 8, 4096 is accepted,
// as 4080 divides by 8, but 4100 is refused, as 4084 leaves 4.
bool TrySetExactly(CIntegerParameter parameter, int64_t value) {
    if (!parameter.IsWritable()) {
        return false;
    }
    const int64_t minimum = parameter.GetMin();
    // Unsigned, because the signed difference could overflow with a negative minimum. If the value
    // lies below the minimum this wraps, but the comparison below then refuses it anyway.
    const uint64_t distance = static_cast<uint64_t>(value) - static_cast<uint64_t>(minimum);
    // At least 1, as an increment of 0 would make the remainder a division by zero.
    const auto increment = static_cast<uint64_t>(std::max<int64_t>(parameter.GetInc(), 1));
    return value >= minimum && value <= parameter.GetMax() && distance % increment == 0 && parameter.TrySetValue(value);
}

bool TrySetNearest(CIntegerParameter parameter, int64_t value) {
    if (!parameter.IsWritable()) {
        return false;
    }
    parameter.SetValue(value, IntegerValueCorrection_Nearest);
    return true;
}

}  // namespace

CGrabEngine::CGrabEngine(const void* camera, IGrabEngineObserver& observer)
    : m_camera(camera), m_observer(observer), m_error(NoError()) {}

CGrabEngine::~CGrabEngine() { Stop(); }

// Starting and stopping.

void CGrabEngine::Start(IStreamGrabber* grabber, GrabEngineSettings settings) {
    // The checks come before BeginGrab, so a refused start leaves the engine's state as it was.
    if (grabber == nullptr) {
        GENICAM_THROW(RuntimeException, "The pointer to the stream grabber must not be NULL.");
    }
    if (IsGrabbing()) {
        GENICAM_THROW(RuntimeException, "Grabbing has already been started.");
    }
    if (grabber->IsOpen()) {
        GENICAM_THROW(
            RuntimeException,
            "The stream grabber of the attached device is already open. It might already being used for grabbing.");
    }
    if (settings.registerAllFirst && settings.cacheMode == CacheMode::UnboundedFifo) {
        GENICAM_THROW(RuntimeException,
                      "The transport does not support stream queueing mode because all stream buffers must be "
                      "registered before starting.");
    }

    // Only the cache may hold the factory, so that it goes with its last buffer.
    std::shared_ptr<IBufferFactory> bufferFactory = std::move(settings.bufferFactory);
    BeginGrab(grabber, std::move(settings));
    // Stop is the undo step and copes with a start that is half done: it joins the thread only if
    // there is one, and closes the grabber only if it is open.
    RunOrUndo(
        [&] {
            SizeQueues();
            m_grabber->Open();
            EnableExtendedIds();
            const size_t payloadSize = SizeGrabber();
            m_grabber->PrepareGrab();

            // After SizeGrabber, which settles the payload size and may change the buffer count
            // that the next line uses.
            ReplaceBufferCache({payloadSize, std::move(bufferFactory)}, m_settings.cacheMode);
            m_buffers->SetMaxSize(m_settings.bufferCount);
            m_buffers->Prefill();
            if (m_settings.registerAllFirst) {
                RegisterAllBuffers();
            }

            m_grabber->StartStreaming();
            // With the upcoming strategy nothing is queued until RequestUpcomingImage asks for an
            // image.
            if (!IsUpcoming()) {
                QueueBuffers();
            }
            // Not earlier, or the buffers that RegisterAllBuffers lets go would reach
            // OnItemReturned and could be queued before streaming has started.
            m_buffers->SetObserver(this);
            // Last, so that the settings and the grabber, which the thread reads without a lock,
            // are in place.
            m_thread = std::thread(&CGrabEngine::GrabEngineThreadProc, this);
        },
        [&] { Stop(); });
}

void CGrabEngine::BeginGrab(IStreamGrabber* grabber, GrabEngineSettings settings) {
    // A new object instead of a reset: a client that still waits on the former grab's object goes
    // on seeing that one signalled.
    m_stopOrError = WaitObjectEx::Create(false);
    m_bufferAvailable.Reset();
    ClearOutputQueue();
    // No engine thread runs yet, so the members that the cache's mutex guards later may be reset
    // without it.
    AssumeAlone();
    m_showsBufferAvailable = false;
    m_queuedBuffers.clear();
    m_queuedCount = 0;
    m_timesQueued = 0;
    m_isUpcomingImageRequested = false;
    m_leftOutputQueue = 0;
    m_retrievedCount = 0;
    // Buffers registered in an earlier grab no longer match, so Register gives them a new handle.
    ++m_generation;

    m_settings = std::move(settings);
    // Zero means no limit. The other strategies may drop images from the output queue, so a count
    // of grabbed images would not tell how many reach the client.
    if (m_settings.strategy != GrabStrategy_OneByOne) {
        m_settings.maxImages = 0;
    }
    // Buffers are then registered only for as long as they are queued. With 10 buffers and a queue
    // limit of 4, no more than 4 hold a registration at once, unless all had to be registered
    // first.
    m_registerPerQueue = m_settings.cacheMode == CacheMode::UnboundedFifo ||
                         (m_settings.queueLimit < m_settings.bufferCount && !m_settings.registerAllFirst);
    {
        const GenApi::MutexLock lock(m_errorLock);
        m_hasError = false;
        m_error = NoError();
    }
    // Under m_queueLock, since the output queue size is read and set under it according to whether
    // a grab runs.
    const GenApi::MutexLock lock(m_queueLock);
    m_grabber = grabber;
}

// Runs again from SizeGrabber when the grabber grants another number of buffers, so it must work
// from the current settings alone.
void CGrabEngine::SizeQueues() {
    m_settings.queueLimit = std::min(m_settings.queueLimit, m_settings.bufferCount);
    AssumeAlone();
    // At least 1, because an upcoming image is queued without asking MayQueue, even at a queue
    // limit of 0. A ring without capacity would drop the only reference that keeps the buffer
    // alive.
    m_queuedBuffers.set_capacity(std::max<size_t>(m_settings.queueLimit, 1));

    const GenApi::MutexLock lock(m_queueLock);
    switch (m_settings.strategy) {
        case GrabStrategy_NewestOnly:
        case GrabStrategy_UpcomingImage: m_outputQueue.SetCapacity(1); break;
        case GrabStrategy_NewestImages: m_outputQueue.SetCapacity(m_outputQueueSize); break;
        // Room for all buffers, so that one-by-one grabbing drops none.
        default: m_outputQueue.SetCapacity(m_settings.bufferCount); break;
    }
}

void CGrabEngine::EnableExtendedIds() {
    CBooleanParameter extendedIds(m_grabber->GetNodeMap(), kExtendedIdsNode);
    if (extendedIds.IsWritable()) {
        m_savedExtendedIds = extendedIds.GetValue();
        // This can turn the ids on but not off: a grabber that already had them enabled keeps
        // them.
        extendedIds.SetValue(*m_savedExtendedIds || m_settings.useExtendedIds);
    }
}

void CGrabEngine::RestoreExtendedIds() {
    // The exchange empties the saved value, so a later Stop cannot write it back a second time.
    if (const std::optional<bool> saved = std::exchange(m_savedExtendedIds, std::nullopt)) {
        CBooleanParameter(m_grabber->GetNodeMap(), kExtendedIdsNode).TrySetValue(*saved);
    }
}

/// Agrees the size and number of buffers with the grabber, and answers the size.
size_t CGrabEngine::SizeGrabber() {
    GenApi::INodeMap* const nodes = m_grabber->GetNodeMap();
    int64_t payloadSize = GetIntegerValueOrDefault(nodes, "PayloadSize", 0);
    // A grabber without a payload size of its own, or with 0, gets the camera's.
    if (payloadSize == 0) {
        payloadSize = m_settings.cameraPayloadSize;
    }
    if (payloadSize == 0) {
        GENICAM_THROW(RuntimeException, "The payload size must not be 0.");
    }
    if (!TrySetExactly(CIntegerParameter(nodes, "MaxBufferSize"), payloadSize)) {
        GENICAM_THROW(RuntimeException, "Cannot set stream grabber value 'MaxBufferSize'.");
    }

    const auto wanted = static_cast<int64_t>(m_settings.bufferCount);
    // Unlike the size, the number may be corrected. If 10 are wanted and 8 is the maximum, 8 is
    // read back below, bufferCount becomes 8, and SizeQueues caps the queue limit at 8.
    if (!TrySetNearest(CIntegerParameter(nodes, "MaxNumBuffer"), wanted)) {
        GENICAM_THROW(RuntimeException, "Cannot set stream grabber value 'MaxNumBuffer'.");
    }
    if (const int64_t granted = GetIntegerValueOrDefault(nodes, "MaxNumBuffer", wanted); granted != wanted) {
        // An output queue that is shorter than the number of buffers would lose images.
        m_settings.bufferCount = static_cast<size_t>(granted);
        SizeQueues();
    }
    return static_cast<size_t>(payloadSize);
}

void CGrabEngine::ReplaceBufferCache(CBufferDataFactory factory, CacheMode mode) {
    // GetEmptyBufferCount looks into the cache under the same lock, and so cannot meet one that is
    // being replaced.
    const GenApi::MutexLock lock(m_queueLock);
    m_buffers.Recreate(std::move(factory), mode);
}

void CGrabEngine::RegisterAllBuffers() {
    // The count is taken once, before the loop. Since the buffers come back, a loop that ran until
    // GetItem had nothing left would not end.
    const GenApi::MutexLock lock(m_buffers->Mutex());
    // Each buffer goes back to the end of the line, so this meets them all.
    for (size_t left = m_buffers->GetAvailableCount(); left > 0; --left) {
        if (const std::shared_ptr<CBufferData> buffer = m_buffers->GetItem()) {
            Register(*buffer);
        }
    }
}

// The order matters: first returned buffers are no longer queued again, then the thread ends, then
// streaming, and only then are the remaining buffers fetched and the grabber closed. Each step has
// a guard of its own, so one that fails does not keep the later ones from running. Does nothing
// when no grab runs, so the destructor may call it at any time.
void CGrabEngine::Stop() {
    if (!IsGrabbing()) {
        return;
    }
    RunGuarded("releasing allocated buffers", [&] { m_buffers->SetMaxSize(0); });
    m_buffers->SetObserver(nullptr);
    RunGuarded("stopping grab engine thread", [&] { StopThread(); });
    RunGuarded("stopping streaming", [&] { m_grabber->StopStreaming(); });
    // After the join, so that the thread cannot push another result behind it.
    RunGuarded("clearing output queue", [&] { ClearOutputQueue(); });
    // Flushing makes the grabber give up the buffers it still holds, which the next step then
    // collects.
    RunGuarded("flushing buffers", [&] { m_grabber->FlushBuffers(); });
    RunGuarded("retrieving cancelled buffers", [&] { RetrieveCancelledBuffers(); });
    RunGuarded("finishing grab", [&] { m_grabber->FinishGrab(); });
    RunGuarded("closing stream grabber", [&] {
        if (m_grabber->IsOpen()) {
            m_grabber->Close();
        }
        // A closed grabber no longer writes to the buffers that it failed to hand back. One that cannot be closed
        // might, so its buffers stay until the next start.
        AssumeAlone();
        m_queuedBuffers.clear();
    });
    // Outside the guarded step, so that the count is 0 even if closing has failed.
    m_queuedCount = 0;
    RunGuarded("restoring UseExtendedIdIfAvailable", [&] { RestoreExtendedIds(); });
    // An empty factory takes the place of the client's, which the engine thereby lets go.
    RunGuarded("releasing item cache", [&] { ReplaceBufferCache({}, CacheMode::BoundedFifo); });

    // Last, because the steps above still use the grabber.
    const GenApi::MutexLock lock(m_queueLock);
    m_grabber = nullptr;
}

void CGrabEngine::StopThread() {
    m_stopOrError.Signal();
    // There is no thread to join if Start failed before creating it.
    if (m_thread.joinable()) {
        m_thread.join();
        CAMERA_LOG(Notice, m_camera, "Grab engine thread joined");
    }
}

void CGrabEngine::RetrieveCancelledBuffers() {
    const GenApi::MutexLock lock(m_buffers->Mutex());
    // Runs until the grabber has no more results. Each element ends with its round, which releases
    // its buffer without passing through the output queue.
    for (bool retrieved = true; retrieved;) {
        GrabQueueElement element;
        retrieved = RetrieveFromGrabber(element);
    }
}

// The engine's thread.

void CGrabEngine::GrabEngineThreadProc() {
    CAMERA_LOG(Notice, m_camera, "Grab engine thread started");
    CAMERA_LOG(Notice, m_camera, "Grab engine thread set thread priority=%d, id=%d", m_settings.priority,
               GetCurrentThreadIdentifier());
    SetRTThreadPriority(GetCurrentThreadHandle(), m_settings.priority);
    // An exception that left the thread's function would terminate the process.
    try {
        MoveResultsUntilStopped();
    } catch (...) {
        LogAndStoreThreadError();
    }
    CAMERA_LOG(Notice, m_camera, "Grab engine thread stopped");
}

void CGrabEngine::MoveResultsUntilStopped() {
    // While no buffer may be queued, one that comes back need not wake this thread.
    WakeSet shortSet;
    shortSet.Add(m_stopOrError, WakeReason::Stop);
    shortSet.Add(m_grabber->GetWaitObject(), WakeReason::ResultAtGrabber);
    WakeSet fullSet;
    fullSet.Add(m_stopOrError, WakeReason::Stop);
    fullSet.Add(m_bufferAvailable, WakeReason::BufferAvailable);
    fullSet.Add(m_grabber->GetWaitObject(), WakeReason::ResultAtGrabber);

    for (;;) {
        // Asked anew in each round, as clients change the counts too. Waiting for buffers while
        // MayQueue refuses them would spin, since QueueBuffers leaves the event set when the limit
        // stops it. The upcoming strategy needs the event in any case: it is how
        // RequestUpcomingImage wakes this thread.
        const bool wantsBuffers = IsUpcoming() || MayQueue();
        switch ((wantsBuffers ? fullSet : shortSet).Wait()) {
            case WakeReason::Stop: return;
            case WakeReason::BufferAvailable: QueueBuffers(); break;
            case WakeReason::ResultAtGrabber: MoveOneResult(); break;
        }
    }
}

void CGrabEngine::MoveOneResult() {
    GrabQueueElement element;
    {
        const GenApi::MutexLock lock(m_buffers->Mutex());
        if (!RetrieveFromGrabber(element)) {
            // An empty retrieval is harmless if the signal has gone meanwhile. If it still stands,
            // the thread would wake for nothing again and again, so this is an error.
            if (m_grabber->GetWaitObject().Wait(0)) {
                GENICAM_THROW(RuntimeException,
                              "The stream grabber signals an available result but the retrieval fails.");
            }
            return;
        }
    }
    // Cancelled results use up no id, so they leave no gap in the numbering. BeginGrab does not
    // reset it, so ids go on from one grab to the next.
    if (element.result.Status() != GrabStatus_Canceled) {
        element.id = ++m_lastId;
    }
    // The cache's mutex has been released by now. A push may drop an older image, whose buffer
    // returns to the cache under m_queueLock; taking the two locks in the opposite order here
    // could deadlock.
    ChangeOutputQueue(1, [&]() KOVRA_REQUIRES(m_queueLock) { m_outputQueue.Push(std::move(element)); });
    // Equality tells the observer once, and a limit of 0 matches no count. The call runs on the
    // engine's thread, which Stop joins, so the observer must not stop the engine from inside it.
    if (++m_retrievedCount == m_settings.maxImages) {
        m_observer.OnMaxImagesRetrieved();
    }
}

void CGrabEngine::LogAndStoreThreadError() {
    SortCurrentException(
        [&](const GenericException& e) {
            CAMERA_LOG(Error, m_camera, "GenICam exception caught in grab engine thread, msg=%s", e.GetDescription());
        },
        [&](const std::exception& e) {
            CAMERA_LOG(Error, m_camera, "Std exception caught in grab engine thread, msg=%s", e.what());
        },
        [&] { CAMERA_LOG(Error, m_camera, "Unknown exception caught in grab engine thread"); });
    // The thread ends after this; clients learn of it through the objects that StoreError signals.
    StoreError(CurrentAsGenericException("in grab engine thread"));
}

// Traffic with the grabber.

bool CGrabEngine::MayQueue() const {
    // Read before m_timesQueued. In the other order, images that pass through between the two
    // reads could make this the larger number, and the unsigned difference would wrap to a huge
    // value.
    const uint64_t left = m_leftOutputQueue;
    const uint64_t timesQueued = m_timesQueued;
    // Where buffers are made on demand, nothing else would keep more images from arriving than can wait.
    const bool wouldLoseImage =
        m_settings.strategy == GrabStrategy_OneByOne && timesQueued - left >= m_settings.bufferCount;
    // Counts what is queued, not what has arrived: with a limit of 3, no fourth buffer goes to the
    // grabber while the third is still being filled.
    const bool hasAllImages = m_settings.maxImages != 0 && timesQueued >= m_settings.maxImages;
    return m_queuedCount < m_settings.queueLimit && !hasAllImages && !wouldLoseImage;
}

void CGrabEngine::OnItemReturned() noexcept {
    // The cache calls its observer with its mutex held, which the rules cannot see through the interface.
    AssumeCacheMutexHeld();
    QueueReturnedBuffer();
}

void CGrabEngine::QueueReturnedBuffer() {
    // A buffer that cannot be queued comes straight back here.
    if (std::exchange(m_isQueueingReturnedBuffer, true)) {
        return;
    }
    try {
        if (IsUpcoming()) {
            ServeUpcomingImageRequest();
        } else {
            if (!m_hasError && MayQueue()) {
                QueueOneBuffer();
            }
            // One return queues one buffer at most. If the cache has more, the engine's thread is
            // woken to queue the rest.
            if (!m_buffers->IsExhausted()) {
                ShowBufferAvailable(true);
            }
        }
    } catch (...) {
        // Stored because OnItemReturned is noexcept: an exception that passed through it would
        // terminate the process.
        StoreError(CurrentAsGenericException("while queuing returned buffer"));
    }
    // Also reached after a failure. If the flag stayed set, later returns would be ignored.
    m_isQueueingReturnedBuffer = false;
}

void CGrabEngine::OnCacheLimitReached() noexcept {
    AssumeCacheMutexHeld();
    ShowBufferAvailable(false);
}

void CGrabEngine::QueueBuffers() {
    const GenApi::MutexLock lock(m_buffers->Mutex());
    if (IsUpcoming()) {
        ServeUpcomingImageRequest();
        // Reset even if the request is still open, for the next buffer to return serves it. The
        // thread, which waits for this event throughout such a grab, would otherwise wake without
        // end.
        ShowBufferAvailable(false);
        return;
    }
    while (MayQueue()) {
        if (!QueueOneBuffer()) {
            // The cache has nothing to give. The next buffer that comes back sets the event again.
            ShowBufferAvailable(false);
            return;
        }
    }
}

/// Under the buffer cache's mutex. A full cache says so on every item it hands out, and each change of the event takes
/// a lock that the engine's thread shares, so only a change of state reaches it.
void CGrabEngine::ShowBufferAvailable(bool available) {
    if (available != m_showsBufferAvailable) {
        available ? m_bufferAvailable.Signal() : m_bufferAvailable.Reset();
        m_showsBufferAvailable = available;
    }
}

/// Under the buffer cache's mutex. A request that finds every buffer held waits for the first to come back.
void CGrabEngine::ServeUpcomingImageRequest() {
    if (m_isUpcomingImageRequested && !m_hasError && QueueOneBuffer()) {
        m_isUpcomingImageRequested = false;
    }
}

// The caller holds the cache's mutex. If a step throws before the buffer is listed, the local
// pointer releases it.
bool CGrabEngine::QueueOneBuffer() {
    std::shared_ptr<CBufferData> buffer = m_buffers->GetItem();
    if (!buffer) {
        return false;
    }
    Register(*buffer);
    if (m_settings.clearBuffers) {
        std::memset(buffer->memory, 0, buffer->size);
    }
    // The raw pointer is the context by which RetrieveFromGrabber recognises the buffer. It owns
    // nothing: the entry in m_queuedBuffers keeps the memory alive while the grabber writes to it.
    m_grabber->QueueBuffer(buffer->handle, buffer.get());
    m_queuedBuffers.push_back(std::move(buffer));
    // A copy of the size, because the engine's thread calls MayQueue without the cache's mutex and
    // must not look at the list itself.
    m_queuedCount = m_queuedBuffers.size();
    ++m_timesQueued;
    return true;
}

void CGrabEngine::Register(CBufferData& buffer) {
    // The generation is set after the call, so a registration that throws is tried again the next
    // time.
    if (buffer.generation != m_generation) {
        buffer.handle = m_grabber->RegisterBuffer(buffer.memory, buffer.size);
        buffer.generation = m_generation;
    }
}

bool CGrabEngine::RetrieveFromGrabber(GrabQueueElement& element) {
    if (!m_grabber->RetrieveResult(element.result)) {
        return false;
    }
    // Buffers nearly always come back in order, so this ends at the first.
    const auto queued = std::find_if(m_queuedBuffers.begin(), m_queuedBuffers.end(),
                                     [&](const auto& buffer) { return buffer.get() == element.result.Context(); });
    if (queued == m_queuedBuffers.end()) {
        GENICAM_THROW(RuntimeException, "The stream grabber has returned a buffer that is not queued.");
    }
    element.buffer = std::move(*queued);
    // Closes the gap from the front, so removing the first entry moves no others.
    m_queuedBuffers.rerase(queued);
    m_queuedCount = m_queuedBuffers.size();

    if (m_registerPerQueue) {
        // Marks the buffer as unregistered, so that Register fetches a new handle when it is
        // queued again.
        element.buffer->generation = 0;
        m_grabber->DeregisterBuffer(element.buffer->handle);
    }
    return true;
}

// The output queue.

/// Runs \p change, which offers the queue \p added entries, and accounts for all that leave it.
template <class Change>
void CGrabEngine::ChangeOutputQueue(size_t added, Change change) {
    const GenApi::MutexLock lock(m_queueLock);
    const size_t sizeBefore = m_outputQueue.Size();
    change();
    // What was there plus what was offered, less what remains. A full queue of 2 that is offered 1
    // and stays at 2 has lost 2 + 1 - 2 = 1. A pop that takes 3 down to 2 also gives 1.
    if (const size_t left = sizeBefore + added - m_outputQueue.Size(); left != 0) {
        m_leftOutputQueue += left;
    }
}

void CGrabEngine::ClearOutputQueue() {
    ChangeOutputQueue(0, [&]() KOVRA_REQUIRES(m_queueLock) { m_outputQueue.Clear(); });
}

bool CGrabEngine::RetrieveResult(GrabQueueElement& element, uint64_t& skipped) {
    bool popped = false;
    ChangeOutputQueue(0, [&]() KOVRA_REQUIRES(m_queueLock) { popped = m_outputQueue.Pop(element, skipped); });
    KeepErrorSignalled();
    // A bounded cache needs no such push, as its buffers are queued when they return.
    if (popped && m_settings.strategy == GrabStrategy_OneByOne && !m_buffers->IsBounded()) {
        // There is room for another image now, whether or not this buffer ever comes back.
        const GenApi::MutexLock lock(m_buffers->Mutex());
        QueueReturnedBuffer();
    }
    return popped;
}

void CGrabEngine::RequestUpcomingImage() {
    if (IsUpcoming()) {
        // A retrieval that failed may have left its image behind, which is not an upcoming one any more.
        CancelUpcomingImage();
        // Taken only after the cancellation, which may wait for the engine's thread, and that
        // thread needs this mutex to fetch the buffer.
        const GenApi::MutexLock lock(m_buffers->Mutex());
        m_isUpcomingImageRequested = true;
        ShowBufferAvailable(true);
    }
}

void CGrabEngine::CancelUpcomingImage() {
    if (!IsUpcoming() || m_hasError) {
        return;
    }
    {
        const GenApi::MutexLock lock(m_buffers->Mutex());
        m_isUpcomingImageRequested = false;
        ShowBufferAvailable(false);
        // Equal counts mean that all that was queued has also left the output queue, so there is
        // nothing to cancel. With 5 queued and 4 gone, one is still at the grabber or waiting in
        // the queue.
        if (m_timesQueued == m_leftOutputQueue) {
            return;
        }
        m_grabber->FlushBuffers();
    }
    // Waits without the cache's mutex, which the engine's thread needs to move the flushed buffer
    // to the output queue. The stop object is included so that a stop or an error ends the wait
    // too.
    WaitObjects comesBack;
    comesBack.Add(m_stopOrError);
    comesBack.Add(m_resultReady);
    if (!comesBack.WaitForAny(kCancelTimeoutMs)) {
        GENICAM_THROW(
            RuntimeException,
            "Timeout while waiting for canceled buffer after timeout with strategy GrabStrategy_UpcomingImage.");
    }
    // After an error the queue is left alone, since emptying it would reset the result-ready
    // signal that tells clients of the error.
    if (!m_hasError) {
        ClearOutputQueue();
    }
}

size_t CGrabEngine::GetReadyCount() const {
    const GenApi::MutexLock lock(m_queueLock);
    return m_outputQueue.Size();
}

size_t CGrabEngine::GetEmptyBufferCount() const {
    const GenApi::MutexLock lock(m_queueLock);
    return m_buffers->GetAvailableCount();
}

size_t CGrabEngine::GetOutputQueueSize() const {
    const GenApi::MutexLock lock(m_queueLock);
    // During a grab this is the capacity in force, which the strategy decides: 1 for the newest
    // image only, whatever size has been set.
    return IsGrabbing() ? m_outputQueue.Capacity() : m_outputQueueSize;
}

void CGrabEngine::SetOutputQueueSize(size_t size) {
    ChangeOutputQueue(0, [&]() KOVRA_REQUIRES(m_queueLock) {
        if (IsGrabbing()) {
            // A smaller capacity may drop waiting images. ChangeOutputQueue counts them as gone,
            // which keeps the sums in MayQueue right.
            m_outputQueue.SetCapacity(size);
            KeepErrorSignalled();
        }
        m_outputQueueSize = size;
    });
}

// Errors.

void CGrabEngine::StoreError(const GenericException& error) {
    {
        const GenApi::MutexLock lock(m_errorLock);
        m_error = error;
        m_hasError = true;
    }
    // Signalled after the error is stored, so a client that wakes finds it, and outside the lock,
    // so GetError need not wait for this thread. The stop signal also ends the engine's thread.
    m_stopOrError.Signal();
    m_resultReady.Signal();
}

/// A queue that runs empty resets result-ready, which is all that tells a client who waits on it of an error.
void CGrabEngine::KeepErrorSignalled() {
    if (m_hasError) {
        m_resultReady.Signal();
    }
}

std::optional<GenericException> CGrabEngine::GetError() const {
    // The flag and the error are read under one lock, so they belong together.
    const GenApi::MutexLock lock(m_errorLock);
    return m_hasError ? std::optional(m_error) : std::nullopt;
}

}  // namespace Kovra
