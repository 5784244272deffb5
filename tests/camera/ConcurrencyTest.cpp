// Against the emulator: the fakes note every call under one lock, which would order threads that the camera does not.

#include <deque>
#include <mutex>

#include "camera/Rig.h"
#include "camera/SmallCamera.h"
#include "support/BlockedThread.h"

namespace Kovra::Test {
namespace {

using Concurrency = LoggedTest;

/// Repeats an action on a thread of its own for as long as it lives.
std::jthread Repeat(std::function<void()> action) {
    // The closure owns the action. Destroying the jthread requests the stop and joins, so a caller
    // must declare it after the objects that the action uses, and the action must return for the
    // stop to be noticed.
    return std::jthread([action = std::move(action)](const std::stop_token& stop) {
        while (!stop.stop_requested()) {
            action();
            std::this_thread::yield();
        }
    });
}

TEST_F(Concurrency, NoImageIsLostUnaccountedAndAHeldOneNeverChanges) {
    const struct {
        EGrabStrategy strategy;
        const char* mode;
        int queueLimit;
    } cases[] = {
        {GrabStrategy_OneByOne, "Pool", 50},      {GrabStrategy_OneByOne, "Pool", 2},
        {GrabStrategy_OneByOne, "Stream", 50},    {GrabStrategy_NewestOnly, "Pool", 50},
        {GrabStrategy_NewestOnly, "Stream", 2},   {GrabStrategy_NewestImages, "Pool", 50},
        {GrabStrategy_NewestImages, "Stream", 2}, {GrabStrategy_UpcomingImage, "Pool", 50},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(&row - cases);
        SmallCamera camera;
        // An emulator that never rests would keep real-time threads busy on two cores.
        camera.Set("AcquisitionFrameRateEnable", row.strategy == GrabStrategy_OneByOne ? "0" : "1");
        camera.Set("AcquisitionFrameRate", "10000");
        camera.BufferHandlingMode.SetValue(row.mode);
        camera.MaxNumQueuedBuffer.SetValue(row.queueLimit);
        camera.StartGrabbing(row.strategy);
        // Moves the queue size through 1, 2, 3 and 0 over and over while images are being
        // retrieved.
        const std::jthread resizer = Repeat([&, size = 0]() mutable {
            camera.OutputQueueSize.TrySetValue(++size % 4);
            EXPECT_LE(camera.NumEmptyBuffers(), 10);
        });

        std::deque<std::pair<CGrabResultPtr, uint64_t>> held;
        for (int64_t lastId = 0, images = 0; images < 200; ++images) {
            CGrabResultPtr result;
            while (!camera.RetrieveResult(kPatienceMs, result)) {
                // The image that ended the wait went with the queue's last place.
                ASSERT_EQ(row.strategy, GrabStrategy_NewestImages);
                ASSERT_TRUE(camera.IsGrabbing());
            }
            const int64_t skipped = result->GetNumberOfSkippedImages();
            // An image is either delivered or counted as skipped: after ID 5, a result with 2
            // skipped images must have ID 8. OneByOne may skip none.
            ASSERT_EQ(result->GetID(), lastId + skipped + 1);
            ASSERT_TRUE(skipped == 0 || row.strategy != GrabStrategy_OneByOne);
            lastId = result->GetID();

            held.emplace_back(result, result->GetBlockID());
            // Up to four results stay held while the grab goes on filling other buffers. The
            // oldest is compared with the block ID noted on its arrival just before it is let go,
            // so an overwritten buffer would show.
            if (held.size() > 4) {
                ASSERT_TRUE(ShowsEmulatedImage(held.front().first, held.front().second));
                held.pop_front();
            }
        }
    }
}

TEST_F(Concurrency, ResultsMayBeReleasedOnOtherThreadsEvenWhileTheGrabStops) {
    for (const int buffers : {1, 4}) {
        SmallCamera camera;
        camera.Set("ChunkModeActive", "1");
        camera.MaxNumBuffer.SetValue(buffers);
        std::mutex mutex;
        std::deque<CGrabResultPtr> passed;
        const auto release = [&] {
            // Declared before the lock guard, so it is destroyed after the mutex is unlocked. The
            // release of a result can then overlap with the other releaser and with the retrieving
            // thread.
            CGrabResultPtr result;
            const std::lock_guard lock(mutex);
            if (!passed.empty()) {
                result = std::move(passed.front());
                passed.pop_front();
            }
        };
        const std::jthread releasers[] = {Repeat(release), Repeat(release)};

        for (int grab = 0; grab < 10; ++grab) {
            // The retrieval loop ends when the 20 images are through. With one buffer, the grab
            // can go on only after a releaser has given the previous result back.
            camera.StartGrabbing(20);
            for (CGrabResultPtr result; camera.RetrieveResult(kPatienceMs, result);) {
                ASSERT_TRUE(ShowsEmulatedImage(result));
                const std::lock_guard lock(mutex);
                passed.push_back(std::move(result));
            }
        }
    }
}

TEST_F(Concurrency, AResultOutlivesItsGrabItsDeviceAndItsCamera) {
    for (const int poolSize : {0, 2}) {
        CGrabResultPtr result;
        {
            SmallCamera camera;
            camera.Set("ChunkModeActive", "1");
            camera.StaticChunkNodeMapPoolSize.SetValue(poolSize);
            camera.StartGrabbing();
            ASSERT_TRUE(camera.RetrieveResult(kPatienceMs, result));
            camera.StopGrabbing();
            // Leaves a second grab running for the camera's destruction to end, while the result
            // of the first is still held.
            camera.StartGrabbing();
        }
        EXPECT_TRUE(ShowsEmulatedImage(result, 1));
        // Reading the chunk node map needs the parser, so that must outlive the device too, with
        // and without a static pool.
        EXPECT_EQ(CIntegerParameter(result->GetChunkDataNodeMap(), "ChunkFrameID").GetValue(), 1);
        EXPECT_TRUE(result->CheckCRC());
        std::thread([&] { result.Release(); }).join();
    }
}

TEST_F(Concurrency, AnotherThreadMayEndTheGrabInAnyWayDuringARetrieval) {
    // The last two also take the device away from under the retrieval: one detaches it and
    // destroys it outside the camera, the other puts a new device in its place.
    const std::function<void(CInstantCamera&)> endings[] = {
        &CInstantCamera::StopGrabbing,
        &CInstantCamera::Close,
        &CInstantCamera::DestroyDevice,
        [](CInstantCamera& camera) { CTlFactory::GetInstance().DestroyDevice(camera.DetachDevice()); },
        [](CInstantCamera& camera) { camera.Attach(CreateEmulatedCamera(1)); },
    };
    for (const auto& end : endings) {
        for (const EGrabStrategy strategy : {GrabStrategy_OneByOne, GrabStrategy_UpcomingImage}) {
            for (const bool imagesFlow : {false, true}) {
                Counter counter;
                SmallCamera camera;
                counter.ListenTo(camera);
                camera.Set("EventNotification", "On");
                // Without a trigger no image comes, so the retrieval is caught in its wait. With
                // images flowing it is caught somewhere amid its work, after more than three
                // images and events.
                camera.Set("TriggerMode", imagesFlow ? "Off" : "On");
                camera.StartGrabbing(strategy);
                const auto retrieve = [&] {
                    for (CGrabResultPtr result; camera.RetrieveResult(kPatienceMs, result);) {
                    }
                };
                auto retrieval = imagesFlow ? std::async(std::launch::async, retrieve) : StartAndLetBlock(retrieve);
                EXPECT_TRUE(!imagesFlow || Eventually([&] { return counter.images > 3 && counter.events > 3; }));

                end(camera);
                EXPECT_NO_THROW(retrieval.get());
            }
        }
    }
}

TEST_F(Concurrency, UnpluggingEndsTheGrabAndAHandlerMayReconnect) {
    struct Reconnector : CConfigurationEventHandler {
        // Runs as part of the removal notice, so the camera must bear losing its device, getting a
        // new one and starting a new grab before this returns. The count rises last, when the new
        // grab has been started.
        void OnCameraDeviceRemoved(CInstantCamera& camera) override {
            camera.DestroyDevice();
            camera.Attach(CreateEmulatedCamera());
            camera.Open();
            CIntegerParameter(camera.GetNodeMap(), "Height").SetValue(8);
            camera.StartGrabbing(GrabStrategy_OneByOne, GrabLoop_Camera);
            ++reconnections;
        }
        std::atomic<int> reconnections = 0;
    } reconnector;
    Counter counter;
    SmallCamera camera;
    const auto unplug = [&] {
        // Keeps the handler from destroying the node map while the command still runs.
        const GenApi::AutoLock lock(camera.GetLock());
        CCommandParameter(camera.GetNodeMap(), "DeviceReset").Execute();
    };

    camera.Set("TriggerMode", "On");
    camera.StartGrabbing();
    // First without a handler that reconnects: the blocked retrieval itself has to report the
    // loss, by an exception.
    auto retrieval = StartAndLetBlock([&] {
        CGrabResultPtr result;
        camera.RetrieveResult(kPatienceMs, result);
    });
    unplug();
    EXPECT_THROWS_WITH(retrieval.get(), GenericException, "unplugged");
    EXPECT_TRUE(camera.IsCameraDeviceRemoved());
    EXPECT_FALSE(camera.IsGrabbing());

    camera.Attach(CreateEmulatedCamera());
    counter.ListenTo(camera);
    camera.RegisterConfiguration(&reconnector, RegistrationMode_Append, Cleanup_None);
    camera.Open();
    camera.StartGrabbing(GrabStrategy_OneByOne, GrabLoop_Camera);
    for (int round = 1; round <= 10; ++round) {
        // The starting count is captured once. More than two further images show that the current
        // device delivers, so the unplugging meets a running grab.
        ASSERT_TRUE(Eventually([&, before = counter.images.load()] { return counter.images > before + 2; }));
        unplug();
        // Equality and not a lower bound, as one removal must lead to one reconnection.
        ASSERT_TRUE(Eventually([&] { return reconnector.reconnections == round; }));
    }
}

TEST_F(Concurrency, HandlersMayComeAndGoWhileTheLoopIsStoppedAndRestarted) {
    Counter counter;
    SmallCamera camera;
    counter.ListenTo(camera);
    camera.Set("EventNotification", "On");
    const std::jthread visitor = Repeat([&] {
        // Lives for one pass of the loop, so a call made after the two deregistrations would reach
        // a destroyed object.
        Counter passing;
        passing.ListenTo(camera);
        EXPECT_TRUE(camera.DeregisterImageEventHandler(&passing));
        EXPECT_TRUE(camera.DeregisterCameraEventHandler(&passing, "EventExposureEndFrameID"));
    });

    for (int grab = 0; grab < 30; ++grab) {
        // Asks for 0, 1 or 2 more images in turn. With 0 the stop follows the start at once and
        // may meet a loop thread that has hardly begun.
        const int wanted = counter.images + grab % 3;
        camera.StartGrabbing(GrabStrategy_OneByOne, GrabLoop_Camera);
        ASSERT_TRUE(Eventually([&] { return counter.images >= wanted; }));
        camera.StopGrabbing();
    }
}

TEST_F(Concurrency, EachSoftwareTriggerYieldsOneImage) {
    Counter counter;
    SmallCamera camera;
    counter.ListenTo(camera);
    camera.Set("TriggerMode", "On");
    camera.StartGrabbing(5, GrabStrategy_OneByOne, GrabLoop_Camera);
    for (int trigger = 0; trigger < 5; ++trigger) {
        ASSERT_TRUE(camera.WaitForFrameTriggerReady(kPatienceMs));
        // With triggers counted from 0, at most that many images may have come before the next one
        // is triggered. Fewer are allowed, since the handler may not have been told of the last
        // image yet.
        EXPECT_LE(counter.images, trigger);
        camera.ExecuteSoftwareTrigger();
    }
    ASSERT_TRUE(camera.GetGrabStopWaitObject().Wait(kPatienceMs));
    EXPECT_EQ(counter.images, 5);
}

}  // namespace
}  // namespace Kovra::Test
