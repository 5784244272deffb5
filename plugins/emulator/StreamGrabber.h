#pragma once

#include <atomic>

#include <genicam/Pointer.h>
#include <kovra/StreamGrabber.h>
#include <kovra/internal/KovraPowerNodeMap.h>

#include "BufferQueue.h"
#include "Link.h"
#include "Sensor.h"

namespace Kovra::Emulator {

/// The image stream of a device. Only what starts a grab needs the camera; what ends one works in any state, on an
/// unplugged camera too, so that the caller always gets its buffers back.
class StreamGrabber final : public IStreamGrabber {
public:
    StreamGrabber(const Link& link, BufferQueue& buffers, Sensor& sensor);

    void Open() override;
    void Close() override;
    bool IsOpen() const override { return m_isOpen; }

    void PrepareGrab() override;
    void FinishGrab() override;
    void StartStreaming() override;
    void StopStreaming() override { m_buffers.StopStreaming(); }

    BufferHandle RegisterBuffer(void* memory, size_t size) override { return m_buffers.Register(memory, size); }
    void DeregisterBuffer(BufferHandle handle) override { m_buffers.Deregister(handle); }
    void QueueBuffer(BufferHandle handle, const void* context) override;
    void FlushBuffers() override { m_buffers.Flush(); }
    bool RetrieveResult(GrabResult& result) override { return m_buffers.Retrieve(result); }
    const WaitObject& GetWaitObject() const override { return m_buffers.GetWaitObject(); }

    GenApi::INodeMap* GetNodeMap() override { return m_nodeMap.Get(); }

private:
    const Link& m_link;
    BufferQueue& m_buffers;
    Sensor& m_sensor;
    std::atomic<bool> m_isOpen = false;

    const CKovraPowerNodeMapPtr m_nodeMap;
    const GenApi::CIntegerPtr m_maxNumBuffer;
    const GenApi::CIntegerPtr m_maxBufferSize;
    const GenApi::CIntegerPtr m_grabPrepared;
};

}  // namespace Kovra::Emulator
