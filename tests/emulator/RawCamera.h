/*
 * Gives the emulator tests a fixture that holds an open camera and short helpers for its features
 * and its stream. A grab goes through StartGrab, Retrieve and, to get back what is still queued,
 * Drain. The buffers are plain vectors owned by the fixture, so tests can look into them directly.
 * Nothing is closed or freed explicitly; the order of the members takes care of that.
 */
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include <kovra/Kovra.h>

#include "support/EmulatedCamera.h"
#include "support/Patience.h"
#include "support/Throws.h"

namespace Kovra::Test {

// The factory made the device and must also destroy it, so a plain delete would be wrong.
struct DeviceDestroyer {
    void operator()(IKovraDevice* device) const { CTlFactory::GetInstance().DestroyDevice(device); }
};
using DevicePtr = std::unique_ptr<IKovraDevice, DeviceDestroyer>;

/// An open emulated camera with small images, driven through the plug-in interfaces alone.
class RawCamera : public testing::Test {
protected:
    RawCamera() {
        m_device->Open(DeviceAccessMode_Control | DeviceAccessMode_Stream | DeviceAccessMode_Event);
        // An image of 21 by 9 pixels takes only 189 bytes in Mono8, and its odd width would bring
        // out mistakes in padding or stride.
        Set("Width", "21");
        Set("Height", "9");
    }

    GenApi::INode* Node(const char* name) { return m_device->GetNodeMap()->GetNode(name); }
    void Set(const char* name, const char* value) { GenApi::CValuePtr(Node(name))->FromString(value); }
    int64_t Integer(const char* name) { return GenApi::CIntegerPtr(Node(name))->GetValue(); }
    void Execute(const char* name) { GenApi::CCommandPtr(Node(name))->Execute(); }

    // This changes the selector before it reads, so two threads must not call it at the same time.
    bool Status(const char* selector) {
        Set("AcquisitionStatusSelector", selector);
        return GenApi::CBooleanPtr(Node("AcquisitionStatus"))->GetValue();
    }

    /// Registers \p count buffers that take exactly one payload, and starts streaming. Queues none.
    std::vector<BufferHandle> StartStreaming(size_t count) {
        // The order matters: a buffer can be registered only after PrepareGrab, and no more of
        // them than MaxNumBuffer allows, so the limit is set before that.
        m_stream.Open();
        CIntegerParameter(m_stream.GetNodeMap(), "MaxNumBuffer").SetValue(static_cast<int64_t>(count));
        m_stream.PrepareGrab();
        std::vector<BufferHandle> handles;
        while (handles.size() < count) {
            // A deque does not move its elements as it grows, so references to earlier buffers
            // stay valid.
            std::vector<uint8_t>& memory = m_memory.emplace_back(Integer("PayloadSize"));
            handles.push_back(m_stream.RegisterBuffer(memory.data(), memory.size()));
        }
        m_stream.StartStreaming();
        return handles;
    }

    /// The same, with every buffer queued and the acquisition started.
    void StartGrab(size_t count) {
        for (BufferHandle handle : StartStreaming(count)) {
            m_stream.QueueBuffer(handle, nullptr);
        }
        Execute("AcquisitionStart");
    }

    GrabResult Retrieve() {
        GrabResult result;
        // After a timeout RetrieveResult is not called, and the caller gets an empty result along
        // with the failure.
        EXPECT_TRUE(m_stream.GetWaitObject().Wait(kPatienceMs) && m_stream.RetrieveResult(result));
        return result;
    }

    /// Flushes, and returns all that comes back.
    std::vector<GrabResult> Drain() {
        m_stream.FlushBuffers();
        std::vector<GrabResult> results;
        for (GrabResult result; m_stream.RetrieveResult(result);) {
            results.push_back(result);
        }
        // Once the last result is taken, the wait object must be quiet again.
        EXPECT_FALSE(m_stream.GetWaitObject().Wait(0));
        return results;
    }

    // Members are destroyed in reverse order: first the device, which may still know the buffers,
    // then the memory, and last the library, which must outlive both.
    KovraAutoInitTerm m_library;
    std::deque<std::vector<uint8_t>> m_memory;
    DevicePtr m_device{CreateEmulatedCamera()};
    IStreamGrabber& m_stream = *m_device->GetStreamGrabber(0);
};

}  // namespace Kovra::Test
