#pragma once

#include <string>

#include <boost/circular_buffer.hpp>

#include <kovra/Kovra.h>

#include "support/BareDevice.h"
#include "support/NodeMaps.h"

namespace Kovra::Bench {

/// Completes each buffer as it is queued and touches no pixel, so that all the time of a grab is the library's.
class LoopbackGrabber final : public IStreamGrabber {
public:
    explicit LoopbackGrabber(size_t payloadSize)
        : m_nodes(Test::MakeNodeMap(Test::IntegerXml("MaxBufferSize", 0) + Test::IntegerXml("MaxNumBuffer", 0) +
                                    Test::IntegerXml("PayloadSize", static_cast<int64_t>(payloadSize)))),
          m_payloadSize(payloadSize) {}

    void Open() override { m_isOpen = true; }
    void Close() override { m_isOpen = false; }
    bool IsOpen() const override { return m_isOpen; }
    BufferHandle RegisterBuffer(void* memory, size_t /*size*/) override { return memory; }
    void DeregisterBuffer(BufferHandle /*handle*/) override {}
    void StartStreaming() override {}
    void StopStreaming() override {}
    void FinishGrab() override {}
    void FlushBuffers() override {}
    const WaitObject& GetWaitObject() const override { return m_ready; }
    GenApi::INodeMap* GetNodeMap() override { return m_nodes.get(); }

    void PrepareGrab() override {
        m_done.set_capacity(static_cast<size_t>(CIntegerParameter(*m_nodes, "MaxNumBuffer").GetValue()));
    }

    // The camera never lets these two overlap. As a plug-in should, the event changes only when the queue turns empty
    // or not: each change takes a lock that the engine's thread shares.
    void QueueBuffer(BufferHandle handle, const void* context) override {
        m_done.push_back({handle, context});
        if (m_done.size() == 1) {
            m_ready.Signal();
        }
    }

    bool RetrieveResult(GrabResult& result) override {
        if (m_done.empty()) {
            return false;
        }
        GrabResultFields& fields = result.Fields();
        fields.handle = fields.buffer = m_done.front().handle;
        fields.context = m_done.front().context;
        fields.status = GrabStatus_Grabbed;
        fields.payloadType = PayloadType_Image;
        fields.pixelType = PixelType_Mono8;
        fields.bufferSize = m_payloadSize;
        fields.payloadSize = fields.sizeX = static_cast<int32_t>(m_payloadSize);
        fields.sizeY = 1;
        m_done.pop_front();
        if (m_done.empty()) {
            m_ready.Reset();
        }
        return true;
    }

private:
    struct Buffer {
        BufferHandle handle;
        const void* context;
    };

    const Test::NodeMapPtr m_nodes;
    const size_t m_payloadSize;
    bool m_isOpen = false;
    boost::circular_buffer<Buffer> m_done;
    WaitObjectEx m_ready = WaitObjectEx::Create(false);
};

/// A device that is nothing but that grabber.
class LoopbackDevice final : public Test::BareDevice {
public:
    explicit LoopbackDevice(size_t payloadSize) : m_grabber(payloadSize) {}

    IStreamGrabber* GetStreamGrabber(uint32_t /*index*/) override { return &m_grabber; }

private:
    LoopbackGrabber m_grabber;
};

}  // namespace Kovra::Bench
