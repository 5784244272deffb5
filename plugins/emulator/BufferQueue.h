#pragma once

#include <condition_variable>
#include <cstddef>
#include <vector>

#include <boost/circular_buffer.hpp>

#include <genicam/Mutex.h>
#include <kovra/Result.h>
#include <kovra/StreamGrabber.h>
#include <kovra/WaitObject.h>

#include "Payload.h"

namespace Kovra::Emulator {

/// The way of the caller's buffers: registered, queued, filled by the sensor, retrieved. All memory is taken in
/// Prepare, so that not even registering allocates. Any thread may use it.
class BufferQueue {
public:
    // The stream grabber's side. IStreamGrabber tells what each operation promises.

    void Prepare(size_t maxBufferCount, size_t maxBufferSize);
    void Finish();
    bool IsPrepared() const;

    void StartStreaming();
    void StopStreaming();

    BufferHandle Register(void* memory, size_t size);
    void Deregister(BufferHandle handle);

    /// True if no other buffer is waiting, in which case the sensor may be waiting for this one.
    bool Queue(BufferHandle handle, const void* context);
    void Flush();
    bool Retrieve(GrabResult& result);
    const WaitObject& GetWaitObject() const { return m_resultReady; }

    // The camera's side.

    /// Sets the next buffer aside, if there is one to fill. Fill must follow, on the same thread.
    bool Claim();
    /// Puts \p frame into the claimed buffer and hands that over. It holds no lock while it writes.
    void Fill(const Frame& frame);

    /// No image will ever come. While streaming, the wait object stays signalled and Retrieve throws in place of
    /// finding nothing: that wakes the caller even if it has no buffer queued. Queued buffers come back with a flush.
    void BreakOff();

private:
    enum class State { Unprepared, Prepared, Streaming };

    struct Slot {
        void* memory = nullptr;  // Null while the slot is free.
        size_t size = 0;
        const void* context = nullptr;
        bool isQueued = false;  // From Queue to Retrieve.
        EGrabStatus status = GrabStatus_Undefined;
        Frame frame;
    };

    void RequirePrepared() const KOVRA_REQUIRES(m_mutex);
    Slot& IdleSlot(BufferHandle handle) KOVRA_REQUIRES(m_mutex);
    void Complete(Slot& slot, EGrabStatus status) KOVRA_REQUIRES(m_mutex);
    void WaitForFill(GenApi::UniqueMutexLock& lock) KOVRA_REQUIRES(m_mutex);
    bool HasBrokenOff() const KOVRA_REQUIRES(m_mutex) { return m_isBroken && m_state == State::Streaming; }
    void UpdateWaitObject() KOVRA_REQUIRES(m_mutex);

    mutable GenApi::Mutex m_mutex;
    State m_state KOVRA_GUARDED_BY(m_mutex) = State::Unprepared;
    bool m_isBroken KOVRA_GUARDED_BY(m_mutex) = false;
    size_t m_maxBufferSize KOVRA_GUARDED_BY(m_mutex) = 0;

    std::vector<Slot> m_slots KOVRA_GUARDED_BY(m_mutex);  // A handle is the address of one of these.
    std::vector<Slot*> m_free KOVRA_GUARDED_BY(m_mutex);
    boost::circular_buffer<Slot*> m_input KOVRA_GUARDED_BY(m_mutex);
    boost::circular_buffer<Slot*> m_output KOVRA_GUARDED_BY(m_mutex);
    WaitObjectEx m_resultReady KOVRA_GUARDED_BY(m_mutex) = WaitObjectEx::Create();

    // Written under m_mutex, by the sensor's thread only, which may therefore read it without the lock: so not
    // KOVRA_GUARDED_BY, which would ask for the lock on every read.
    Slot* m_claimed = nullptr;
    size_t m_fillWaiters KOVRA_GUARDED_BY(m_mutex) = 0;
    std::condition_variable m_filled;
};

}  // namespace Kovra::Emulator
