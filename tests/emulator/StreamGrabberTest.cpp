/*
 * Exercises the stream grabber at its edges: flushing, stopping, unplugging, misuse and
 * allocation. A buffer goes round from registered to queued to a result, and queuing it again
 * starts the next round. Most tests count what comes back, since each queued buffer must return
 * exactly once, either filled, failed or canceled. Image IDs must run on without gaps over flushes
 * and stops, so a lost image shows as a wrong ID. Memory stays with the fixture or the test
 * throughout, and the grabber may write to it only while it is streaming.
 */
#include <algorithm>
#include <atomic>
#include <thread>

#include "RawCamera.h"
#include "support/AllocationCounter.h"

namespace Kovra::Test {
namespace {

using EmulatorStream = RawCamera;

TEST_F(EmulatorStream, FlushCancelsEveryQueuedBufferAndStreamingGoesOn) {
    const std::vector<BufferHandle> handles = StartStreaming(3);
    for (const BufferHandle& handle : handles) {
        // The address of each handle serves as its context, which makes every context unique and
        // easy to compare. The vector must not change while the buffers are queued.
        m_stream.QueueBuffer(handle, &handle);
    }

    // The acquisition has not been started, so no buffer can have been filled and all three must
    // come back canceled, in the order in which they were queued.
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
    // The image has ID 1, so the canceled buffers used up no ID.
    EXPECT_TRUE(ShowsEmulatedImage(Retrieve().GetImage(), 1));
}

TEST_F(EmulatorStream, AFlushThatRacesTheSensorLosesNeitherBufferNorImage) {
    const std::vector<BufferHandle> handles = StartStreaming(3);
    Execute("AcquisitionStart");
    for (uint64_t lastId = 0; lastId < 300;) {
        for (BufferHandle handle : handles) {
            m_stream.QueueBuffer(handle, nullptr);
        }
        // Giving up the processor lets the flush meet the sensor at varying points: before, during
        // or after the filling of a buffer.
        std::this_thread::yield();
        const std::vector<GrabResult> results = Drain();
        ASSERT_EQ(results.size(), handles.size());
        for (const GrabResult& result : results) {
            // The ID moves on only for a result that is not canceled, as the right-hand side is
            // skipped otherwise. If lastId is 7 and one of the three results holds an image, it
            // has to be image 8.
            ASSERT_TRUE(result.Status() == GrabStatus_Canceled || ShowsEmulatedImage(result.GetImage(), ++lastId));
        }
    }
}

// One thread takes the results and queues the buffers again while another flushes, stops and starts streaming, and at
// last unplugs the camera while it fills. With a single taker, a signalled wait object always holds a result, or
// tells of the unplugging; no image is lost or doubled, and every buffer comes back once.
TEST_F(EmulatorStream, ATakerOnAnotherThreadFindsAResultBehindEveryWake) {
    // An image of 256 by 256 has 65,536 pixels instead of 189, so filling takes longer and a
    // flush, stop or reset is more likely to hit a buffer in the middle of it.
    Set("Width", "256");
    Set("Height", "256");
    const std::vector<BufferHandle> handles = StartStreaming(4);
    for (BufferHandle handle : handles) {
        m_stream.QueueBuffer(handle, nullptr);
    }
    Execute("AcquisitionStart");

    std::atomic<uint64_t> grabbed = 0;
    // No atomic is needed here, because the main thread reads this only after the join.
    bool unplugged = false;
    std::thread taker([&] {
        uint64_t lastId = 0;
        for (;;) {
            if (!m_stream.GetWaitObject().Wait(kPatienceMs)) {
                ADD_FAILURE() << "no result after image " << lastId;
                return;
            }
            GrabResult result;
            try {
                if (!m_stream.RetrieveResult(result)) {
                    ADD_FAILURE() << "signalled without a result after image " << lastId;
                    return;
                }
            } catch (const RuntimeException&) {
                // The unplugging is the one expected exception. It leaves the loop without queuing
                // anything, so by then every buffer is with the grabber.
                unplugged = true;
                break;
            }
            if (result.Status() == GrabStatus_Grabbed) {
                // Canceled buffers do not move lastId, so an image that was lost or delivered
                // twice shows as a mismatch at the next one.
                if (!ShowsEmulatedImage(result.GetImage(), ++lastId)) {
                    ADD_FAILURE() << "image " << lastId << " is missing or wrong";
                    return;
                }
                grabbed = lastId;
            } else if (result.Status() != GrabStatus_Canceled) {
                ADD_FAILURE() << "status " << result.Status();
                return;
            }
            // Canceled buffers are queued again too, or the flushes would soon leave the sensor
            // without any.
            m_stream.QueueBuffer(result.Handle(), nullptr);
        }
        // The wait object stays signalled after the exception, so a later waiter would learn of
        // the unplugging as well.
        EXPECT_TRUE(m_stream.GetWaitObject().Wait(0));
    });

    const auto afterMoreImages = [&] {
        // If grabbed is 10, this waits for image 13. A taker that has failed and returned would
        // never get there, so a failure ends the wait too.
        for (const uint64_t until = grabbed + 3; grabbed < until && !::testing::Test::HasFailure();) {
            std::this_thread::yield();
        }
    };
    for (int round = 0; round < 50 && !HasFailure(); ++round) {
        afterMoreImages();
        m_stream.FlushBuffers();
        afterMoreImages();
        m_stream.StopStreaming();
        // The flush wakes the taker while the stream is stopped, so it also takes results and
        // queues buffers in that state.
        m_stream.FlushBuffers();
        m_stream.StartStreaming();
    }
    afterMoreImages();
    Execute("DeviceReset");
    // Drain takes results as well, so the taker has to be gone before it is called.
    taker.join();
    ASSERT_TRUE(unplugged);

    m_stream.StopStreaming();
    EXPECT_EQ(Drain().size(), handles.size());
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
            // The last byte is a mark: a fill that went on after the stop would overwrite it.
            memory.back() = 0xAA;
        }
        // One of the eight buffers has been retrieved and not queued again, which leaves seven.
        EXPECT_EQ(Drain().size(), 7U);
        EXPECT_TRUE(std::all_of(m_memory.begin(), m_memory.end(), [](auto& memory) { return memory.back() == 0xAA; }));
        // The next StartGrab adds eight new buffers, so the old ones must go for the check above
        // to see only its own round. None of them is queued any more.
        m_memory.clear();
        m_stream.Close();
    }
}

TEST_F(EmulatorStream, ABufferThatIsTooSmallComesBackFailed) {
    // The limit is one buffer, so the one of the right size has to make room for one that is a
    // single byte short, 188 instead of 189.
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
    // The address of a buffer that was never registered is no handle, even though it converts to
    // one.
    EXPECT_THROWS_WITH(m_stream.QueueBuffer(memory, nullptr), InvalidArgumentException, "not registered");
    m_stream.QueueBuffer(handle, nullptr);
    EXPECT_THROWS_WITH(m_stream.QueueBuffer(handle, nullptr), LogicalErrorException, "still queued");
    EXPECT_THROWS_WITH(m_stream.DeregisterBuffer(handle), LogicalErrorException, "still queued");

    m_stream.FlushBuffers();
    m_stream.FinishGrab();
    // The flushed buffer was never retrieved. FinishGrab drops its result, so the wait object is
    // quiet.
    EXPECT_FALSE(m_stream.GetWaitObject().Wait(0));
    m_stream.PrepareGrab();
    // FinishGrab also ended the registration, so a handle from the last grab is unknown in the new
    // one.
    EXPECT_THROWS_WITH(m_stream.QueueBuffer(handle, nullptr), InvalidArgumentException, "not registered");

    // The device is closed in the middle of a prepared grab. The same stream grabber must then
    // work from the start again.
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
            // The buffer is registered anew for each image, so this step too must do without
            // allocating. It is deregistered first, as all four places are taken.
            m_stream.DeregisterBuffer(result.Handle());
            m_stream.QueueBuffer(m_stream.RegisterBuffer(result.Buffer(), result.GetBufferSize()), nullptr);
        }
    };
    // The first hundred images may allocate whatever is set up on first use; only the thousand
    // after them are counted. Nobody fetches the events, so a full event queue must not allocate
    // either.
    grab(100);

    const AllocationCounter allocations;
    grab(1000);
    EXPECT_EQ(allocations.Count(), 0U);
}

}  // namespace
}  // namespace Kovra::Test
