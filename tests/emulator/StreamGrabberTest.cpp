#include <algorithm>
#include <thread>

#include "RawCamera.h"
#include "support/AllocationCounter.h"

namespace Kovra::Test {
namespace {

using EmulatorStream = RawCamera;

TEST_F(EmulatorStream, FlushCancelsEveryQueuedBufferAndStreamingGoesOn) {
    const std::vector<BufferHandle> handles = StartStreaming(3);
    for (const BufferHandle& handle : handles) {
        m_stream.QueueBuffer(handle, &handle);
    }

    const std::vector<GrabResult> results = Drain();
    ASSERT_EQ(results.size(), handles.size());
    for (size_t i = 0; i < results.size(); ++i) {
        EXPECT_EQ(results[i].Status(), GrabStatus_Canceled);
        EXPECT_EQ(results[i].Handle(), handles[i]);
        EXPECT_EQ(results[i].Context(), &handles[i]);
        EXPECT_EQ(results[i].Buffer(), m_memory[i].data());
    }

    Execute("AcquisitionStart");
    m_stream.QueueBuffer(handles[1], nullptr);
    EXPECT_TRUE(ShowsEmulatedImage(Retrieve().GetImage(), 1));
}

TEST_F(EmulatorStream, AFlushThatRacesTheSensorLosesNeitherBufferNorImage) {
    const std::vector<BufferHandle> handles = StartStreaming(3);
    Execute("AcquisitionStart");
    for (uint64_t lastId = 0; lastId < 300;) {
        for (BufferHandle handle : handles) {
            m_stream.QueueBuffer(handle, nullptr);
        }
        std::this_thread::yield();
        const std::vector<GrabResult> results = Drain();
        ASSERT_EQ(results.size(), handles.size());
        for (const GrabResult& result : results) {
            ASSERT_TRUE(result.Status() == GrabStatus_Canceled || ShowsEmulatedImage(result.GetImage(), ++lastId));
        }
    }
}

TEST_F(EmulatorStream, TouchesNoBufferAfterStopStreaming) {
    Set("Width", "1024");
    Set("Height", "1024");
    for (int round = 0; round < 10; ++round) {
        StartGrab(8);
        Retrieve();
        m_stream.StopStreaming();
        // The sensor is still acquiring, and the buffers are still queued.
        for (std::vector<uint8_t>& memory : m_memory) {
            memory.back() = 0xAA;
        }
        EXPECT_EQ(Drain().size(), 7U);
        EXPECT_TRUE(std::all_of(m_memory.begin(), m_memory.end(), [](auto& memory) { return memory.back() == 0xAA; }));
        m_memory.clear();
        m_stream.Close();
    }
}

TEST_F(EmulatorStream, ABufferThatIsTooSmallComesBackFailed) {
    m_stream.DeregisterBuffer(StartStreaming(1).front());
    std::vector<uint8_t> memory(Integer("PayloadSize") - 1);
    m_stream.QueueBuffer(m_stream.RegisterBuffer(memory.data(), memory.size()), nullptr);
    Execute("AcquisitionStart");

    const GrabResult result = Retrieve();
    EXPECT_EQ(result.Status(), GrabStatus_Failed);
    EXPECT_NE(result.GetErrorCode(), 0U);
}

TEST_F(EmulatorStream, RefusesMisuseAndStaysUsable) {
    uint8_t memory[8];
    EXPECT_THROWS_WITH(m_stream.PrepareGrab(), LogicalErrorException, "not open");
    EXPECT_THROWS_WITH(m_stream.RegisterBuffer(memory, 8), LogicalErrorException, "not been prepared");

    BufferHandle handle = StartStreaming(1).front();
    EXPECT_THROWS_WITH(m_stream.RegisterBuffer(memory, 8), RuntimeException, "MaxNumBuffer (1)");
    EXPECT_THROWS_WITH(m_stream.QueueBuffer(memory, nullptr), InvalidArgumentException, "not registered");
    m_stream.QueueBuffer(handle, nullptr);
    EXPECT_THROWS_WITH(m_stream.QueueBuffer(handle, nullptr), LogicalErrorException, "still queued");
    EXPECT_THROWS_WITH(m_stream.DeregisterBuffer(handle), LogicalErrorException, "still queued");

    m_stream.FlushBuffers();
    m_stream.FinishGrab();
    EXPECT_FALSE(m_stream.GetWaitObject().Wait(0));
    m_stream.PrepareGrab();
    EXPECT_THROWS_WITH(m_stream.QueueBuffer(handle, nullptr), InvalidArgumentException, "not registered");

    m_device->Close();
    m_device->Open(DeviceAccessMode_Control | DeviceAccessMode_Stream);
    StartGrab(1);
    EXPECT_TRUE(Retrieve().Succeeded());
}

TEST_F(EmulatorStream, AllocatesNothingPerImage) {
    Set("ChunkModeActive", "1");
    Set("GenDCStreamingMode", "On");
    Set("EventNotification", "On");
    m_device->GetEventGrabber()->Open();
    StartGrab(4);
    const auto grab = [&](int count) {
        for (int i = 0; i < count; ++i) {
            const GrabResult result = Retrieve();
            m_stream.DeregisterBuffer(result.Handle());
            m_stream.QueueBuffer(m_stream.RegisterBuffer(result.Buffer(), result.GetBufferSize()), nullptr);
        }
    };
    grab(100);

    const AllocationCounter allocations;
    grab(1000);
    EXPECT_EQ(allocations.Count(), 0U);
}

}  // namespace
}  // namespace Kovra::Test
