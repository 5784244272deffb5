/*
 * Moves each buffer through two queues under m_mutex: QueueBuffer appends to m_queued, Finish
 * turns the oldest entry into a result in m_finished, and RetrieveResult hands results out in that
 * order. Expose, RunFreely and FlushBuffers decide when Finish runs and with what status. The wait
 * object is signaled with each result and reset when the last one is taken. Registering,
 * deregistering, queueing and retrieving pass through BeginBufferCall before they lock m_mutex.
 */
#include "support/FakeStreamGrabber.h"

#include <chrono>
#include <cstring>

#include <gtest/gtest.h>

namespace Kovra::Test {

FakeStreamGrabber::FakeStreamGrabber(CallScript& script)
    : nodeMap(MakeNodeMap(R"(<Integer Name="MaxBufferSize"/><Integer Name="MaxNumBuffer"/>
                             <Boolean Name="UseExtendedIdIfAvailable"><Value>false</Value></Boolean>)")),
      m_script(script) {}

void FakeStreamGrabber::Expose(const Edit& edit) {
    std::unique_lock lock(m_mutex);
    // On a timeout the assertion returns from here, so Finish never sees an empty queue.
    ASSERT_TRUE(
        m_bufferQueued.wait_for(lock, std::chrono::milliseconds(kPatienceMs), [&] { return !m_queued.empty(); }));
    Finish(GrabStatus_Grabbed, edit);
}

void FakeStreamGrabber::RunFreely() {
    const std::lock_guard lock(m_mutex);
    // Set under the same lock as the loop, so a buffer queued meanwhile is either drained here or
    // finished by QueueBuffer.
    m_runsFreely = true;
    while (!m_queued.empty()) {
        Finish(GrabStatus_Grabbed);
    }
}

// The caller holds m_mutex and has made sure that m_queued is not empty.
void FakeStreamGrabber::Finish(EGrabStatus status, const Edit& edit) {
    GrabResultFields fields = m_queued.front();
    m_queued.pop_front();
    fields.status = status;
    if (status == GrabStatus_Grabbed) {
        // Only a grabbed buffer uses up an ID: grabbed, canceled, grabbed gives blocks 1 and 2.
        // Reset does not restart the count.
        fields.blockId = ++m_lastBlockId;
        fields.payloadType = PayloadType_Image;
        fields.pixelType = PixelType_Mono8;
        fields.sizeX = fields.sizeY = 8;
        fields.paddingX = 0;
        // The whole buffer counts as payload, even when it is larger than the 64 bytes of the
        // image.
        fields.payloadSize = static_cast<int64_t>(fields.bufferSize);
        fields.hasChunkData = hasChunkData;
        std::memset(fields.buffer, static_cast<uint8_t>(fields.blockId), fields.bufferSize);
    }
    if (edit) {
        // Comes last so that it can override every field. It runs under m_mutex, so it must not
        // call back into methods that lock it.
        edit(fields);
    }
    m_finished.push_back(fields);
    m_resultReady.Signal();
}

void FakeStreamGrabber::Reset() {
    const std::lock_guard lock(m_mutex);
    m_isOpen = false;
    m_registeredSizes.clear();
    m_queued.clear();
    m_finished.clear();
    m_resultReady.Reset();
}

size_t FakeStreamGrabber::QueuedCount() const {
    const std::lock_guard lock(m_mutex);
    return m_queued.size();
}

size_t FakeStreamGrabber::RegisteredCount() const {
    const std::lock_guard lock(m_mutex);
    return m_registeredSizes.size();
}

void FakeStreamGrabber::Open() {
    m_script.Note("stream.Open");
    EXPECT_FALSE(m_isOpen.exchange(true));
}

void FakeStreamGrabber::Close() {
    // Precedes the note, so the state is cleared even if the script makes the note fail.
    Reset();
    m_script.Note("stream.Close");
}

bool FakeStreamGrabber::IsOpen() const {
    m_script.Note("stream.IsOpen");
    return m_isOpen;
}

// The caller must keep the returned lock until its call ends. An overlap is recorded as a failure,
// but the call goes on without the lock.
std::unique_lock<std::mutex> FakeStreamGrabber::BeginBufferCall(const std::string& call) {
    std::unique_lock alone(m_bufferCall, std::try_to_lock);
    EXPECT_TRUE(alone.owns_lock()) << call << " overlaps another call about a buffer";
    m_script.Note(call);
    return alone;
}

BufferHandle FakeStreamGrabber::RegisterBuffer(void* memory, size_t size) {
    const auto alone = BeginBufferCall("stream.RegisterBuffer");
    const std::lock_guard lock(m_mutex);
    EXPECT_TRUE(m_registeredSizes.emplace(memory, size).second) << "registered twice";
    return memory;
}

void FakeStreamGrabber::DeregisterBuffer(BufferHandle handle) {
    const auto alone = BeginBufferCall("stream.DeregisterBuffer");
    const std::lock_guard lock(m_mutex);
    EXPECT_EQ(m_registeredSizes.erase(handle), 1U);
}

void FakeStreamGrabber::QueueBuffer(BufferHandle handle, const void* context) {
    const auto alone = BeginBufferCall("stream.QueueBuffer");
    const std::lock_guard lock(m_mutex);
    // Must precede the lookup below, where operator[] would add an unknown handle with size 0.
    ASSERT_TRUE(m_registeredSizes.contains(handle)) << "queued without being registered";
    GrabResultFields& fields = m_queued.emplace_back();
    fields.context = context;
    fields.handle = fields.buffer = handle;
    fields.bufferSize = m_registeredSizes[handle];
    if (m_runsFreely) {
        // RunFreely has emptied the queue, so the oldest entry is the one just added.
        Finish(GrabStatus_Grabbed);
    }
    m_bufferQueued.notify_all();
}

void FakeStreamGrabber::FlushBuffers() {
    m_script.Note("stream.FlushBuffers");
    const std::lock_guard lock(m_mutex);
    while (!m_queued.empty()) {
        Finish(GrabStatus_Canceled);
    }
}

bool FakeStreamGrabber::RetrieveResult(GrabResult& result) {
    const auto alone = BeginBufferCall("stream.RetrieveResult");
    const std::lock_guard lock(m_mutex);
    if (m_finished.empty()) {
        // A signal without a result ends here and leaves the wait object as it is.
        return false;
    }
    result.Fields() = m_finished.front();
    m_finished.pop_front();
    if (m_finished.empty()) {
        m_resultReady.Reset();
    }
    return true;
}

const WaitObject& FakeStreamGrabber::GetWaitObject() const {
    m_script.Note("stream.GetWaitObject");
    return m_resultReady;
}

GenApi::INodeMap* FakeStreamGrabber::GetNodeMap() {
    m_script.Note("stream.GetNodeMap");
    return nodeMap.get();
}

}  // namespace Kovra::Test
