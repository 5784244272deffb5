#pragma once

#include <atomic>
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

    /// True if the sensor has found no buffer since it was last told of one, in which case it may be waiting for this
    /// one. While it is busy, it is not told again.
    bool Queue(BufferHandle handle, const void* context);
    void Flush();
    bool Retrieve(GrabResult& result);
    const WaitObject& GetWaitObject() const { return m_resultReady; }

    // The camera's side.

    /// Sets the next buffer aside, if there is one to fill. Fill must follow, on the same thread. If there is none, the
    /// next Queue says so.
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
        std::atomic<bool> isQueued = false;  // From Queue to Retrieve, which may clear it without m_mutex.
        EGrabStatus status = GrabStatus_Undefined;
        Frame frame;
    };

    void RequirePrepared() const KOVRA_REQUIRES(m_mutex);
    Slot& IdleSlot(BufferHandle handle) KOVRA_REQUIRES(m_mutex);
    void WaitForFill(GenApi::UniqueMutexLock& lock) KOVRA_REQUIRES(m_mutex);
    // m_isBroken and m_state change with both locks held, so either lock is enough to read them; the compiler knows
    // one lock for each member.
    bool HasBrokenOff() const KOVRA_REQUIRES(m_outputMutex) KOVRA_NO_LOCK_RULES {
        return m_isBroken && m_state == State::Streaming;
    }
    void Complete(Slot& slot, EGrabStatus status) KOVRA_REQUIRES(m_outputMutex);
    void UpdateWaitObject() KOVRA_REQUIRES(m_mutex, m_outputMutex);

    // Waking the grab engine's thread may take a system call, which neither the side that queues buffers nor the sensor
    // must wait for: filled buffers pass under a lock of their own.
    mutable GenApi::Mutex m_mutex;
    State m_state KOVRA_GUARDED_BY(m_mutex) = State::Unprepared;
    bool m_isBroken KOVRA_GUARDED_BY(m_mutex) = false;
    size_t m_maxBufferSize KOVRA_GUARDED_BY(m_mutex) = 0;

    std::vector<Slot> m_slots KOVRA_GUARDED_BY(m_mutex);  // A handle is the address of one of these.
    std::vector<Slot*> m_free KOVRA_GUARDED_BY(m_mutex);
    boost::circular_buffer<Slot*> m_input KOVRA_GUARDED_BY(m_mutex);

    // Set by the sensor's thread under the lock, and cleared by it without, when the buffer has been handed over.
    std::atomic<Slot*> m_claimed = nullptr;
    bool m_sensorFoundNone KOVRA_GUARDED_BY(m_mutex) = false;
    std::atomic<size_t> m_fillWaiters = 0;  // Changed under m_mutex.
    std::condition_variable m_filled;

    // Also guards the status and frame of the slots in the output.
    GenApi::Mutex m_outputMutex KOVRA_ACQUIRED_AFTER(m_mutex);
    boost::circular_buffer<Slot*> m_output KOVRA_GUARDED_BY(m_outputMutex);
    WaitObjectEx m_resultReady KOVRA_GUARDED_BY(m_outputMutex) = WaitObjectEx::Create();
};

}  // namespace Kovra::Emulator
