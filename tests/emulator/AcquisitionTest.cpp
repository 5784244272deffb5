/*
 * Drives the emulated camera's sensor through its acquisition modes and checks block IDs, time
 * stamps, image contents and exposure events. A test sets its features first and then starts a
 * grab, because a running grab locks the format and a trigger sent before it counts for nothing.
 * Images come back through the stream grabber, and a buffer must be queued again before it can
 * take another image. Events take a separate path: they wait in the event grabber until a test
 * delivers them into the device's node map.
 */
#include <chrono>
#include <thread>

#include "RawCamera.h"

namespace Kovra::Test {
namespace {

class EmulatorAcquisition : public RawCamera {
protected:
    /// Waits for the next event, delivers it, and returns the block ID that its feature then shows.
    int64_t NextExposureEnd() {
        // The event's values stay in the node map after the adapter is gone, so the feature can be
        // read last. On a timeout the expectation fails and the returned ID means nothing, so
        // loops over this method also have to look at HasFailure.
        CameraEventRecord record;
        EXPECT_TRUE(m_events.GetWaitObject().Wait(kPatienceMs) && m_events.RetrieveEvent(record));
        IEventAdapter* const adapter = m_device->CreateEventAdapter();
        adapter->DeliverMessage(record.message, sizeof(record.message));
        m_device->DestroyEventAdapter(adapter);
        return Integer("EventExposureEndFrameID");
    }

    IEventGrabber& m_events = *m_device->GetEventGrabber();
};

TEST_F(EmulatorAcquisition, RunningFreelyLosesNoImage) {
    const auto clock = [] {
        return static_cast<uint64_t>(
            std::chrono::nanoseconds(std::chrono::steady_clock::now().time_since_epoch()).count());
    };
    uint64_t exposed = clock();
    StartGrab(2);
    for (uint64_t id = 1; id <= 1000; ++id) {
        const GrabResult result = Retrieve();
        ASSERT_EQ(result.GetBlockID(), id);
        ASSERT_TRUE(ShowsEmulatedImage(result.GetImage(), id));
        // The check has to tell images apart whose IDs differ by 256, or a mix-up of IDs that
        // agree in their low eight bits would pass unnoticed.
        ASSERT_FALSE(ShowsEmulatedImage(result.GetImage(), id + 256));
        // Each image is stamped when it is taken, after the one before.
        ASSERT_GT(result.GetTimeStamp(), exposed);
        ASSERT_LE(result.GetTimeStamp(), clock());
        exposed = result.GetTimeStamp();
        m_stream.QueueBuffer(result.Handle(), nullptr);
    }
}

TEST_F(EmulatorAcquisition, AtAFixedRateAnImageWithoutABufferLeavesAGap) {
    Set("AcquisitionFrameRate", "1000");
    Set("AcquisitionFrameRateEnable", "1");
    Set("EventNotification", "On");
    m_events.Open();
    StartGrab(1);

    const GrabResult first = Retrieve();
    // The only buffer stays with the test meanwhile, so exposures 2 to at least 20 find none.
    // HasFailure ends the loop if the events stop coming.
    while (NextExposureEnd() < 20 && !HasFailure()) {
    }
    m_stream.QueueBuffer(first.Handle(), nullptr);
    const GrabResult second = Retrieve();

    EXPECT_EQ(first.GetBlockID(), 1U);
    EXPECT_GT(second.GetBlockID(), 20U);
    EXPECT_TRUE(ShowsEmulatedImage(second.GetImage(), second.GetBlockID()));
    // Load can only make it slower. The first exposure may have been up to one period late.
    EXPECT_GE(second.GetTimeStamp() - first.GetTimeStamp(), (second.GetBlockID() - 2) * 1'000'000);
}

TEST_F(EmulatorAcquisition, SingleFrameGivesOneImageForEachStart) {
    Set("AcquisitionMode", "SingleFrame");
    StartGrab(3);
    EXPECT_EQ(Retrieve().GetBlockID(), 1U);
    // Two buffers are still queued, so it is the mode that ended the acquisition and not a lack of
    // buffers.
    EXPECT_FALSE(Status("AcquisitionActive"));
    Execute("AcquisitionStart");
    // Block IDs go on counting over a new AcquisitionStart as long as the stream keeps running.
    EXPECT_EQ(Retrieve().GetBlockID(), 2U);
    EXPECT_EQ(Drain().at(0).Status(), GrabStatus_Canceled);
}

TEST_F(EmulatorAcquisition, EachTriggerThatFindsTheCameraReadyGivesOneImage) {
    constexpr uint64_t kTriggers = 300;
    Set("TriggerMode", "On");
    EXPECT_FALSE(Status("FrameTriggerWait"));
    Execute("TriggerSoftware");  // Too early.
    StartGrab(2);

    std::jthread trigger([&] {
        for (uint64_t i = 0; i < kTriggers; ++i) {
            // Status writes the selector and then reads the value, which is two steps. The main
            // thread touches only the stream until the join, so nobody changes the selector in
            // between.
            while (!Status("FrameTriggerWait")) {
                std::this_thread::yield();
            }
            Execute("TriggerSoftware");
        }
    });
    for (uint64_t id = 1; id <= kTriggers; ++id) {
        const GrabResult result = Retrieve();
        ASSERT_EQ(result.GetBlockID(), id);
        m_stream.QueueBuffer(result.Handle(), nullptr);
    }
    trigger.join();

    EXPECT_TRUE(Status("FrameTriggerWait"));
    // A trigger too many, such as the early one, would have filled a buffer, and the first result
    // drained would then not be canceled.
    EXPECT_EQ(Drain().at(0).Status(), GrabStatus_Canceled);
}

TEST_F(EmulatorAcquisition, ATriggerWaitsForABufferEvenAtAFixedRate) {
    Set("TriggerMode", "On");
    Set("AcquisitionFrameRateEnable", "1");
    // StartStreaming queues nothing, so the acquisition starts without a buffer to fill.
    BufferHandle handle = StartStreaming(1).front();
    Execute("AcquisitionStart");
    Execute("TriggerSoftware");
    // The trigger has been taken and is pending, so the camera waits for a buffer and no longer
    // for a trigger.
    EXPECT_FALSE(Status("FrameTriggerWait"));

    m_stream.QueueBuffer(handle, nullptr);
    // ID 1 shows that the wait cost no image, whereas without a trigger a fixed rate skips IDs.
    EXPECT_EQ(Retrieve().GetBlockID(), 1U);
}

TEST_F(EmulatorAcquisition, OnlyTheNewestEventsAreKeptAndEachFiresItsCallbackOnce) {
    std::vector<int64_t> seen;
    // The callback hangs on the time stamp but reads the frame ID, so it also shows that both
    // belong to the same event when it runs.
    GenApi::Register(*Node("EventExposureEndTimestamp"),
                     [&](GenApi::INode*) { seen.push_back(Integer("EventExposureEndFrameID")); });
    // With room for two events, the five exposures below push out events 1 to 3 and leave 4 and 5.
    // No image is queued again in that loop, so there is no sixth exposure.
    CIntegerParameter(m_events.GetNodeMap(), "NumBuffer").SetValue(2);
    Set("EventNotification", "On");
    m_events.Open();
    StartGrab(5);
    GrabResult last;
    for (int i = 0; i < 5; ++i) {
        last = Retrieve();
    }

    NextExposureEnd();
    NextExposureEnd();
    EXPECT_EQ(seen, (std::vector<int64_t>{4, 5}));
    EXPECT_EQ(static_cast<uint64_t>(Integer("EventExposureEndTimestamp")), last.GetTimeStamp());

    Set("EventNotification", "Off");
    // This gives a sixth image, which must arrive without an event now that notification is off.
    m_stream.QueueBuffer(last.Handle(), nullptr);
    Retrieve();
    EXPECT_FALSE(m_events.GetWaitObject().Wait(0));
}

}  // namespace
}  // namespace Kovra::Test
