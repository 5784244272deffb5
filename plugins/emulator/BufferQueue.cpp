#include "BufferQueue.h"

#include <cstdint>
#include <utility>

#include "Link.h"

namespace Kovra::Emulator {
namespace {

constexpr uint32_t kErrorBufferTooSmall = 1;

}  // namespace

void BufferQueue::Prepare(size_t maxBufferCount, size_t maxBufferSize) {
    const GenApi::MutexLock lock(m_mutex);
    const GenApi::MutexLock outputLock(m_outputMutex);
    if (m_state != State::Unprepared) {
        GENICAM_THROW(LogicalErrorException, "The grab has already been prepared.");
    }
    m_slots = std::vector<Slot>(maxBufferCount);
    m_free.reserve(maxBufferCount);
    m_input.set_capacity(maxBufferCount);
    m_output.set_capacity(maxBufferCount);
    for (Slot& slot : m_slots) {
        m_free.push_back(&slot);
    }
    m_maxBufferSize = maxBufferSize;
    m_state = State::Prepared;
}

void BufferQueue::Finish() {
    GenApi::UniqueMutexLock lock(m_mutex);
    WaitForFill(lock);
    const GenApi::MutexLock outputLock(m_outputMutex);
    m_state = State::Unprepared;
    m_input.clear();
    m_output.clear();
    m_free.clear();
    m_slots.clear();
    UpdateWaitObject();
}

bool BufferQueue::IsPrepared() const {
    const GenApi::MutexLock lock(m_mutex);
    return m_state != State::Unprepared;
}

void BufferQueue::StartStreaming() {
    const GenApi::MutexLock lock(m_mutex);
    const GenApi::MutexLock outputLock(m_outputMutex);
    RequirePrepared();
    m_state = State::Streaming;
    UpdateWaitObject();
}

void BufferQueue::StopStreaming() {
    GenApi::UniqueMutexLock lock(m_mutex);
    WaitForFill(lock);
    const GenApi::MutexLock outputLock(m_outputMutex);
    if (m_state == State::Streaming) {
        m_state = State::Prepared;
        UpdateWaitObject();
    }
}

BufferHandle BufferQueue::Register(void* memory, size_t size) {
    const GenApi::MutexLock lock(m_mutex);
    RequirePrepared();
    if (memory == nullptr || size > m_maxBufferSize) {
        GENICAM_THROW(InvalidArgumentException, "A buffer must not be null, nor larger than MaxBufferSize (%zu bytes).",
                      m_maxBufferSize);
    }
    if (m_free.empty()) {
        GENICAM_THROW(RuntimeException, "No more than MaxNumBuffer (%zu) buffers can be registered.", m_slots.size());
    }
    Slot* const slot = m_free.back();
    m_free.pop_back();
    slot->memory = memory;
    slot->size = size;
    return slot;
}

void BufferQueue::Deregister(BufferHandle handle) {
    const GenApi::MutexLock lock(m_mutex);
    Slot& slot = IdleSlot(handle);
    slot.memory = nullptr;
    m_free.push_back(&slot);
}

bool BufferQueue::Queue(BufferHandle handle, const void* context) {
    const GenApi::MutexLock lock(m_mutex);
    Slot& slot = IdleSlot(handle);
    slot.context = context;
    slot.isQueued = true;
    m_input.push_back(&slot);
    return std::exchange(m_sensorFoundNone, false);
}

void BufferQueue::Flush() {
    GenApi::UniqueMutexLock lock(m_mutex);
    WaitForFill(lock);
    const GenApi::MutexLock outputLock(m_outputMutex);
    for (; !m_input.empty(); m_input.pop_front()) {
        Complete(*m_input.front(), GrabStatus_Canceled);
    }
}

// The slot's memory, size and context stay as they were queued until the caller has it back.
bool BufferQueue::Retrieve(GrabResult& result) {
    const GenApi::MutexLock outputLock(m_outputMutex);
    if (m_output.empty()) {
        if (HasBrokenOff()) {
            GENICAM_THROW(RuntimeException, "%s", kUnpluggedMessage);
        }
        return false;
    }
    Slot& slot = *m_output.front();
    GrabResultFields& fields = result.Fields();
    fields = {};
    fields.context = slot.context;
    fields.handle = &slot;
    fields.buffer = slot.memory;
    fields.bufferSize = slot.size;
    fields.status = slot.status;
    if (slot.status != GrabStatus_Canceled) {
        fields.blockId = slot.frame.blockId;
        fields.timeStamp = slot.frame.timestamp;
    }
    if (slot.status == GrabStatus_Grabbed) {
        DescribePayload(slot.frame, fields);
    } else if (slot.status == GrabStatus_Failed) {
        fields.errorCode = kErrorBufferTooSmall;
        fields.errorDescription = "The buffer is too small for the payload.";
    }
    slot.isQueued = false;
    m_output.pop_front();
    if (m_output.empty() && !HasBrokenOff()) {
        m_resultReady.Reset();
    }
    return true;
}

bool BufferQueue::Claim() {
    const GenApi::MutexLock lock(m_mutex);
    if (m_state != State::Streaming || m_input.empty() || m_fillWaiters > 0) {
        m_sensorFoundNone = true;
        return false;
    }
    m_claimed = m_input.front();
    m_input.pop_front();
    return true;
}

void BufferQueue::Fill(const Frame& frame) {
    Slot& slot = *m_claimed;
    const bool fits = frame.format.PayloadSize() <= slot.size;
    if (fits) {
        WritePayload(frame, slot.memory);
    }

    {
        const GenApi::MutexLock outputLock(m_outputMutex);
        slot.frame = frame;
        Complete(slot, fits ? GrabStatus_Grabbed : GrabStatus_Failed);
    }
    // A waiter counts itself before it looks at the claim, and this looks at the count after ending the claim, so one
    // of the two sees the other. Passing through the mutex then makes sure that a waiter that has counted itself is
    // asleep, or has yet to look.
    m_claimed = nullptr;
    if (m_fillWaiters > 0) {
        { const GenApi::MutexLock lock(m_mutex); }
        m_filled.notify_all();
    }
}

void BufferQueue::BreakOff() {
    GenApi::UniqueMutexLock lock(m_mutex);
    WaitForFill(lock);
    const GenApi::MutexLock outputLock(m_outputMutex);
    m_isBroken = true;
    UpdateWaitObject();
}

void BufferQueue::RequirePrepared() const {
    if (m_state == State::Unprepared) {
        GENICAM_THROW(LogicalErrorException, "The grab has not been prepared.");
    }
}

BufferQueue::Slot& BufferQueue::IdleSlot(BufferHandle handle) {
    // An address below the table wraps round to a huge offset.
    const uintptr_t offset = reinterpret_cast<uintptr_t>(handle) - reinterpret_cast<uintptr_t>(m_slots.data());
    const size_t index = offset / sizeof(Slot);
    if (index >= m_slots.size() || &m_slots[index] != handle || m_slots[index].memory == nullptr) {
        GENICAM_THROW(InvalidArgumentException, "The buffer is not registered.");
    }
    if (m_slots[index].isQueued) {
        GENICAM_THROW(LogicalErrorException, "The buffer is still queued.");
    }
    return m_slots[index];
}

// Each change of the wait object costs a lock of its own, so it changes only when the queue turns empty or not.
void BufferQueue::Complete(Slot& slot, EGrabStatus status) {
    slot.status = status;
    m_output.push_back(&slot);
    if (m_output.size() == 1) {
        m_resultReady.Signal();
    }
}

// The count keeps a busy sensor from claiming the next buffer before the waiter has had its turn. Every caller ends the
// sensor's supply of buffers, so nobody needs to wake it afterwards.
void BufferQueue::WaitForFill(GenApi::UniqueMutexLock& lock) {
    ++m_fillWaiters;
    m_filled.wait(lock.Native(), [this] { return m_claimed == nullptr; });
    --m_fillWaiters;
}

void BufferQueue::UpdateWaitObject() {
    if (!m_output.empty() || HasBrokenOff()) {
        m_resultReady.Signal();
    } else {
        m_resultReady.Reset();
    }
}

}  // namespace Kovra::Emulator
