/*
 * Checks which images each grab strategy delivers, which it skips, and how buffers move meanwhile.
 * The tests control the fake stream either image by image through Arrive, which settles before it
 * returns, or with RunFreely, where images keep coming. Results are mostly compared as pairs of ID
 * and skipped count; the IDs run on across skipped images and restarts, so a gap shows what was
 * lost.
 */
#include <chrono>
#include <string>
#include <vector>

#include "camera/Rig.h"

namespace Kovra::Test {
namespace {

class Strategy : public RigTest {
protected:
    using Delivery = std::pair<int64_t, int64_t>;

    /// The ID and skipped count of each result that is ready.
    std::vector<Delivery> Drain() {
        std::vector<Delivery> deliveries;
        // A timeout of 0 takes what is ready and ends the loop at the first miss.
        for (CGrabResultPtr result; camera.RetrieveResult(0, result, TimeoutHandling_ReturnFalse);) {
            deliveries.emplace_back(result->GetID(), result->GetNumberOfSkippedImages());
        }
        // The wait object has to agree that nothing is left.
        EXPECT_FALSE(camera.GetGrabResultWaitObject().Wait(0));
        return deliveries;
    }
};

TEST_F(Strategy, OneByOneKeepsAnImageInEveryBufferThatTheGrabberAskedFor) {
    device.stream.nodeMap =
        MakeNodeMap("<Integer Name='MaxBufferSize'/><Integer Name='MaxNumBuffer'><Min>0</Min><Inc>2</Inc></Integer>");
    camera.MaxNumBuffer.SetValue(3);
    camera.StartGrabbing();
    // The stream grabber takes even numbers only, so the three buffers asked for become four.
    EXPECT_EQ(factory.liveBuffers, 4U);

    device.stream.RunFreely();
    ASSERT_TRUE(Eventually([&] { return camera.NumReadyBuffers() == 4; }));
    for (int64_t id = 1; id <= 10; ++id) {
        // Although the device never pauses, the IDs have no gap: images wait in their buffers and
        // are not overwritten.
        EXPECT_EQ(Retrieve()->GetID(), id);
    }
}

TEST_F(Strategy, OneByOneInStreamModeWaitsForRoomButReplacesHeldBuffers) {
    camera.BufferHandlingMode.SetValue("Stream");
    camera.MaxNumBuffer.SetValue(3);
    device.stream.RunFreely();
    camera.StartGrabbing();

    std::vector<CGrabResultPtr> held;
    for (int64_t id = 1; id <= 20; ++id) {
        ASSERT_TRUE(Eventually([&] { return camera.NumReadyBuffers() == 3; }));
        held.push_back(Retrieve());
        ASSERT_EQ(held.back()->GetID(), id);
        // Holding a result does not use up one of the three buffers, since a replacement is
        // queued. The bound shows that no more are queued than results taken plus three.
        EXPECT_LE(script.Count("stream.QueueBuffer"), held.size() + 3);
    }
    held.clear();
    EXPECT_LE(factory.liveBuffers, 6U) << "at most three are kept beside the three in use";
}

TEST_F(Strategy, NewestOnlyCountsWhatItOverwritesAndTellsHandlersFirst) {
    camera.StartGrabbing(GrabStrategy_NewestOnly);
    Arrive(25);
    EXPECT_TRUE(camera.GetGrabResultWaitObject().Wait(0));
    // Images 1 to 24 were overwritten one after another, and the survivor carries their count.
    EXPECT_THAT(Drain(), ElementsAre(Delivery(25, 24)));
    Arrive(1);
    EXPECT_THAT(Drain(), ElementsAre(Delivery(26, 0)));
    // The second delivery skipped nothing and therefore has no OnImagesSkipped.
    EXPECT_EQ(script.Take("OnImage"), "OnImagesSkipped:24 OnImageGrabbed OnImageGrabbed");

    Arrive(3);
    camera.StopGrabbing();
    camera.StartGrabbing(GrabStrategy_NewestOnly);
    Arrive(1);
    // Images 27 to 29 vanished with the stopped grab, and the next one reports no skips.
    EXPECT_THAT(Drain(), ElementsAre(Delivery(30, 0))) << "neither images nor their count outlive a grab";
}

TEST_F(Strategy, NewestImagesFollowsAQueueSizeThatChangesMidGrab) {
    camera.StartGrabbing(GrabStrategy_NewestImages);
    Arrive(8);
    EXPECT_EQ(camera.NumReadyBuffers(), 5);
    camera.OutputQueueSize.SetValue(2);
    // With a size of 5, images 4 to 8 were ready. Shrinking keeps 7 and 8 and sends three buffers
    // back at once: 10 - 2 = 8.
    EXPECT_EQ(camera.NumQueuedBuffers(), 8);
    camera.OutputQueueSize.SetValue(3);
    Arrive(1);
    // Enlarging brings nothing back but makes room for 9. The six skipped images, 1 to 6, are
    // counted on the first result.
    EXPECT_THAT(Drain(), ElementsAre(Delivery(7, 6), Delivery(8, 0), Delivery(9, 0)));

    camera.StopGrabbing();
    EXPECT_EQ(camera.OutputQueueSize(), 3);
}

TEST_F(Strategy, AQueueSizeOfZeroSkipsEveryImage) {
    camera.OutputQueueSize.SetValue(0);
    camera.StartGrabbing(GrabStrategy_NewestImages);
    Arrive(12);
    EXPECT_FALSE(camera.GetGrabResultWaitObject().Wait(0));
    CGrabResultPtr result;
    EXPECT_THROW(camera.RetrieveResult(5, result), TimeoutException);

    camera.OutputQueueSize.SetValue(2);
    Arrive(2);
    // Images 13 and 14 were ready and are dropped here. With the twelve before them that makes the
    // 14 skipped which image 15 reports.
    camera.OutputQueueSize.SetValue(0);
    EXPECT_THAT(Drain(), ElementsAre());

    camera.OutputQueueSize.SetValue(1);
    Arrive(1);
    EXPECT_THAT(Drain(), ElementsAre(Delivery(15, 14)));
}

TEST_F(Strategy, UpcomingImageQueuesOneBufferForEachRetrieval) {
    device.stream.RunFreely();
    camera.StartGrabbing(GrabStrategy_UpcomingImage);
    for (size_t taken = 0; taken < 15; ++taken) {
        // No buffer is queued ahead of a retrieval, even with a device that always has an image to
        // give.
        EXPECT_EQ(script.Count("stream.QueueBuffer"), taken);
        EXPECT_EQ(Retrieve()->GetBlockID(), taken + 1);
    }
}

TEST_F(Strategy, UpcomingImageTakesItsBufferBackHoweverShortTheTimeOut) {
    camera.StartGrabbing(GrabStrategy_UpcomingImage);
    CGrabResultPtr result;
    for (unsigned int round = 0; round < 300; ++round) {
        // A flush that comes before the buffer would end in a RuntimeException instead.
        ASSERT_FALSE(camera.RetrieveResult(round % 10 == 0 ? 1 : 0, result, TimeoutHandling_ReturnFalse));
        // The buffer queued for the attempt is back already, so all ten count as empty again.
        ASSERT_EQ(device.stream.QueuedCount(), 0U);
        ASSERT_EQ(camera.NumEmptyBuffers(), 10);
    }
    EXPECT_THROWS_WITH(camera.RetrieveResult(0, result), TimeoutException, "Possible reasons are");

    device.stream.RunFreely();
    result = Retrieve();
    EXPECT_TRUE(result->GrabSucceeded());
    // The 300 attempts without an image have used up no ID and count as no skips.
    EXPECT_EQ(Delivery(result->GetID(), result->GetNumberOfSkippedImages()), Delivery(1, 0));
}

TEST_F(Strategy, UpcomingImageDiscardsWhatAFailedRetrievalLeftBehind) {
    camera.MaxNumGrabResults.SetValue(1);
    device.stream.RunFreely();
    camera.StartGrabbing(GrabStrategy_UpcomingImage);
    CGrabResultPtr held = Retrieve();
    EXPECT_THROWS_WITH(Retrieve(), RuntimeException, "maximum number of available grab results");

    held.Release();
    // Block 1 was held, and block 2 belonged to the retrieval that failed for want of a free
    // result. It must not be delivered late, so block 3 comes next.
    EXPECT_EQ(Retrieve()->GetBlockID(), 3U);
}

TEST_F(Strategy, AWaitingRetrievalGetsABufferThatComesBackDuringTheWait) {
    constexpr unsigned int kWaitMs = 5000;
    for (const EGrabStrategy strategy :
         {GrabStrategy_OneByOne, GrabStrategy_NewestOnly, GrabStrategy_NewestImages, GrabStrategy_UpcomingImage}) {
        for (const int buffers : {1, 2}) {
            SCOPED_TRACE(std::to_string(strategy) + " with " + std::to_string(buffers));
            Rig rig;
            rig.device.stream.RunFreely();
            rig.camera.MaxNumBuffer.SetValue(buffers);
            rig.camera.StartGrabbing(strategy);
            std::vector<CGrabResultPtr> held;
            while (held.size() < static_cast<size_t>(buffers)) {
                held.push_back(rig.Retrieve());
            }

            auto retrieval = rig.RetrieveElsewhere(kWaitMs);
            // All buffers are held, so no image can arrive, however freely the device runs. This
            // makes sure that the retrieval is really waiting.
            EXPECT_FALSE(rig.camera.GetGrabResultWaitObject().Wait(100));
            const auto released = std::chrono::steady_clock::now();
            held.clear();
            EXPECT_TRUE(retrieval.get());
            // Half the timeout separates a retrieval woken by the returned buffer from one that
            // notices it only when its 5000 ms are over.
            EXPECT_LT(std::chrono::steady_clock::now() - released, std::chrono::milliseconds(kWaitMs / 2));
        }
    }
}

}  // namespace
}  // namespace Kovra::Test
