#pragma once

#include <cstddef>

#include <genicam/Export.h>

namespace GenApi {
class INodeMap;
}

namespace Kovra {

class GrabResult;
class WaitObject;

/// Stands for a registered buffer. Only the stream grabber looks inside.
using BufferHandle = void*;

/// Fills buffers of the caller with the images of one stream. It belongs to its device.
///
/// One grab goes like this:
/// 1. Open(); "PayloadSize" is read from the node map, and "MaxBufferSize" and "MaxNumBuffer" are written.
/// 2. PrepareGrab(), then StartStreaming().
/// 3. Again and again: QueueBuffer(), a wait on GetWaitObject(), RetrieveResult().
/// 4. StopStreaming(), FlushBuffers(), RetrieveResult() until it returns false, FinishGrab(), Close().
///
/// A buffer is registered before it is first queued, so usually while streaming, and may be deregistered and registered
/// again between two images. Step 4 also follows a failure anywhere in steps 1 to 3, and goes on when one of its own
/// calls throws, so those calls must cope with any state.
///
/// RegisterBuffer() and QueueBuffer() are called by whatever thread releases a grab result. Calls of RegisterBuffer(),
/// DeregisterBuffer(), QueueBuffer() and RetrieveResult() never overlap each other, but the other operations, and uses
/// of the node map, may overlap them. The four must not wait for the lock of the device's node map, which a thread that
/// releases a result may be holding.
class KOVRA_API IStreamGrabber {
public:
    virtual void Open() = 0;
    virtual void Close() = 0;
    virtual bool IsOpen() const = 0;

    /// The memory stays the caller's. The grabber may touch it only between QueueBuffer() and RetrieveResult().
    virtual BufferHandle RegisterBuffer(void* memory, size_t size) = 0;

    /// Called for a buffer that is not queued.
    virtual void DeregisterBuffer(BufferHandle handle) = 0;

    /// Takes the resources for the grab, as the node map sizes them.
    virtual void PrepareGrab() = 0;

    virtual void Reserved1() {}  ///< Never called.

    /// Queued buffers are filled only between these two calls. The camera's acquisition is started separately.
    virtual void StartStreaming() = 0;
    virtual void StopStreaming() = 0;

    /// Gives the resources back and forgets all registrations. Buffers are not deregistered before this call, and their
    /// memory may already have been freed.
    virtual void FinishGrab() = 0;

    /// Hands a registered buffer over to be filled. It comes back exactly once, with \p context in its result.
    virtual void QueueBuffer(BufferHandle handle, const void* context) = 0;

    /// Ends the wait of every queued buffer: when this returns, RetrieveResult() yields them, the unfilled ones as
    /// cancelled. It may be called while streaming, which then goes on.
    virtual void FlushBuffers() = 0;

    virtual void Reserved2() {}  ///< Never called.

    /// Hands back the buffer that was finished first. Never waits: returns false when there is none.
    virtual bool RetrieveResult(GrabResult& result) = 0;

    /// Signalled exactly while RetrieveResult() would return true or throw. Throwing is how a stream that has broken
    /// off fails the grab; it must end with StopStreaming(), so that the caller can get its buffers back.
    virtual const WaitObject& GetWaitObject() const = 0;

    /// Has the integers "MaxBufferSize" and "MaxNumBuffer", and "PayloadSize" if that differs from the camera's. It is
    /// also used while the grabber is closed.
    virtual GenApi::INodeMap* GetNodeMap() = 0;

protected:
    virtual ~IStreamGrabber() = default;
};

}  // namespace Kovra
