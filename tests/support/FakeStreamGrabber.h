#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>

#include <kovra/Result.h>
#include <kovra/StreamGrabber.h>
#include <kovra/WaitObject.h>

#include "support/CallScript.h"
#include "support/NodeMaps.h"

namespace Kovra::Test {

/// A stream grabber that fills a buffer when the test says so, and fails the test when its caller breaks the rules of
/// the interface. Its calls are noted as "stream.Open" and so on. One that is scripted to fail has no effect, except
/// Close.
///
/// An image is 8 x 8 in Mono8, and each byte of its buffer is the low byte of its block ID. These start at 1.
class FakeStreamGrabber final : public IStreamGrabber {
public:
    using Edit = std::function<void(GrabResultFields&)>;

    explicit FakeStreamGrabber(CallScript& script);

    /// Waits for a queued buffer and fills it. \p edit may change what is reported about it.
    void Expose(const Edit& edit = {});
    /// From now on, fills each buffer as it is queued.
    void RunFreely();
    /// Signals a result that does not exist.
    void SignalInVain() { m_resultReady.Signal(); }
    /// Forgets all buffers and is closed, without noting a call.
    void Reset();

    /// The buffers that wait to be filled.
    size_t QueuedCount() const;
    size_t RegisteredCount() const;

    void Open() override;
    void Close() override;
    bool IsOpen() const override;
    BufferHandle RegisterBuffer(void* memory, size_t size) override;
    void DeregisterBuffer(BufferHandle handle) override;
    void PrepareGrab() override { m_script.Note("stream.PrepareGrab"); }
    void StartStreaming() override { m_script.Note("stream.StartStreaming"); }
    void StopStreaming() override { m_script.Note("stream.StopStreaming"); }
    void FinishGrab() override { m_script.Note("stream.FinishGrab"); }
    void QueueBuffer(BufferHandle handle, const void* context) override;
    void FlushBuffers() override;
    bool RetrieveResult(GrabResult& result) override;
    const WaitObject& GetWaitObject() const override;
    GenApi::INodeMap* GetNodeMap() override;

    /// Has "MaxBufferSize", "MaxNumBuffer" and "UseExtendedIdIfAvailable".
    NodeMapPtr nodeMap;
    /// Whether images claim to carry chunks.
    std::atomic<bool> hasChunkData = false;

private:
    std::unique_lock<std::mutex> BeginBufferCall(const std::string& call);
    void Finish(EGrabStatus status, const Edit& edit = {});

    CallScript& m_script;
    std::atomic<bool> m_isOpen = false;
    // Only ever tried, never waited for: a call about a buffer that finds it held overlaps another one.
    std::mutex m_bufferCall;

    // Guards all that follows.
    mutable std::mutex m_mutex;
    std::condition_variable m_bufferQueued;
    std::map<BufferHandle, size_t> m_registeredSizes;
    std::deque<GrabResultFields> m_queued;
    std::deque<GrabResultFields> m_finished;
    WaitObjectEx m_resultReady = WaitObjectEx::Create();
    uint64_t m_lastBlockId = 0;
    bool m_runsFreely = false;
};

}  // namespace Kovra::Test
