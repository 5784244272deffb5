/*
 * Tests grabs whose images are retrieved by the camera's own loop thread, and the rules for
 * threads that wait for results. The test starts a grab, triggers images or failures on the fake
 * stream and waits for the stop signal; handlers scripted by name run their checks on the thread
 * that calls them. Joining the loop thread comes before reading what the handlers recorded. The
 * last two tests retrieve from a second thread instead and check that results go to the right one.
 */
#include <system_error>

#include <kovra/ThreadPriority.h>

#include "camera/Rig.h"

namespace Kovra::Test {
namespace {

class GrabLoop : public RigTest {
protected:
    void Start() { camera.StartGrabbing(GrabStrategy_OneByOne, GrabLoop_Camera); }

    // The stop signal alone does not show that the loop thread has finished; the join does. If the
    // wait times out, the assertion leaves this helper before the join, which could block for
    // good.
    void WaitForTheEnd() {
        ASSERT_TRUE(camera.GetGrabStopWaitObject().Wait(kPatienceMs));
        camera.GetExtensionInterface().JoinGrabLoopThread();
    }
};

TEST_F(GrabLoop, PassesACountOfImagesToTheHandlersOnItsOwnThread) {
    // The id is captured here, on the test's thread, and compared when the handler runs.
    script.Once("OnImageGrabbed", [id = std::this_thread::get_id()] { EXPECT_NE(std::this_thread::get_id(), id); });
    device.stream.RunFreely();
    camera.MaxNumBuffer.SetValue(1);
    for (int grab = 0; grab < 2; ++grab) {
        camera.StartGrabbing(3, GrabStrategy_OneByOne, GrabLoop_Camera);
        WaitForTheEnd();
    }
    // Block ids run on over the two grabs of 3 images, so 1 to 6 without a gap shows that no image
    // was lost or passed on twice between them.
    EXPECT_THAT(images.blockIds, ElementsAre(1, 2, 3, 4, 5, 6));
    EXPECT_EQ(factory.liveBuffers, 0U);
}

TEST_F(GrabLoop, AnyFailureIsToldOnceAndEndsTheGrab) {
    // Makes a preparation rather than a fault: it is run per row, just before the start. The image
    // is exposed from within AcquisitionStart, when the grab is ready to take it.
    const auto failOnAnImage = [&](const char* call, Fault fault) {
        return [&, call, fault] {
            script.Fail(call, fault);
            script.Once("AcquisitionStart", [&] { device.stream.Expose(); });
        };
    };
    const struct {
        std::function<void()> prepare;
        const char* error;
    } cases[] = {
        {failOnAnImage("OnImageGrabbed", Fault::Standard), "scripted"},
        {failOnAnImage("OnImageGrabbed", Fault::Unknown), "Unknown exception caught in grab loop thread."},
        {failOnAnImage("stream.RetrieveResult", Fault::Unknown), "Unknown exception caught in grab engine thread."},
        {[&] {
             // The settings stay on the camera that the rows share, so this row has to be the
             // last. Further up, the short timeout would apply to the rows after it as well.
             camera.GrabLoopThreadUseTimeout.SetValue(true);
             camera.GrabLoopThreadTimeout.SetValue(2);
         },
         "Grab timed out."},
    };
    for (const auto& row : cases) {
        row.prepare();
        // The error handler throws as well, and yet OnGrabStop and OnGrabStopped must follow and
        // OnGrabError must not come a second time.
        script.Fail("OnGrabError");
        Start();
        WaitForTheEnd();
        EXPECT_EQ(script.Take("OnGrab"), "OnGrabStart OnGrabStarted OnGrabError OnGrabStop OnGrabStopped");
        EXPECT_THAT(configuration.grabError, HasSubstr(row.error));
        EXPECT_THAT(TakeLog(), HasSubstr("OnGrabError msg=" + configuration.grabError));
    }
}

TEST_F(GrabLoop, AnImageHandlerMayStopTheGrabButNotWaitForItsOwnThread) {
    script.Once("OnImageGrabbed", [&] {
        camera.StopGrabbing();
        // The handler runs on the loop thread, and a thread that joined itself would wait forever.
        // The attempt is refused with an exception.
        EXPECT_THROW(camera.GetExtensionInterface().JoinGrabLoopThread(), std::system_error);
    });
    device.stream.RunFreely();
    Start();
    WaitForTheEnd();
    // Images keep coming, but none is handed on after the one whose handler stopped the grab.
    EXPECT_THAT(images.blockIds, ElementsAre(1));
}

// The next grab begins while the previous one is still being wound up. What remains of the old one
// must not stop the new grab, signal its end or unlock its parameters.
TEST_F(GrabLoop, AConfigurationHandlerMayStartTheNextGrab) {
    const struct {
        const char* event;
        std::function<void(Rig&)> cause;
    } cases[] = {
        {"OnGrabStopped", [](Rig& rig) { rig.camera.StopGrabbing(); }},
        {"OnGrabError", [](Rig& rig) { rig.device.stream.SignalInVain(); }},
        {"OnCameraDeviceRemoved", [](Rig& rig) { rig.device.Unplug(); }},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.event);
        Rig rig;
        // Fires once, or the handler would start a further grab whenever its event came again. The
        // device is attached anew because the camera may have lost it, as after the removal.
        rig.script.Once(row.event, [&] {
            rig.camera.Attach(&rig.device, Cleanup_None);
            rig.camera.StartGrabbing(GrabStrategy_OneByOne, GrabLoop_Camera);
        });
        rig.camera.Open();
        rig.camera.StartGrabbing(GrabStrategy_OneByOne, GrabLoop_Camera);
        row.cause(rig);

        // The second OnGrabStarted belongs to the grab from the handler. Images run from here on,
        // so the 20 that follow come from that grab.
        ASSERT_TRUE(rig.script.WaitFor("OnGrabStarted", 2));
        rig.device.stream.RunFreely();
        ASSERT_TRUE(rig.script.WaitFor("OnImageGrabbed", 20));
        EXPECT_TRUE(rig.camera.IsGrabbing());
        EXPECT_FALSE(rig.camera.GetGrabStopWaitObject().Wait(0));
        EXPECT_FALSE(rig.camera.MaxNumBuffer.IsWritable());
    }
}

TEST_F(GrabLoop, BothThreadsTakeThePrioritiesThatAreSet) {
    int lowest = 0;
    int highest = 0;
    GetRTThreadPriorityCapabilities(lowest, highest);
    // The engine gets a value other than the loop's, so that a mix-up shows. With a range of 1 to
    // 99 these are 2 and 1; if the range has one value, both are the same.
    const int enginePriority = std::min(lowest + 1, highest);
    camera.InternalGrabEngineThreadPriorityOverride.SetValue(true);
    camera.InternalGrabEngineThreadPriority.SetValue(enginePriority);
    camera.GrabLoopThreadPriorityOverride.SetValue(true);
    camera.GrabLoopThreadPriority.SetValue(lowest);
    const auto expectPriority = [&](const char* call, int priority) {
        // An ordinary user may be granted less than was asked for.
        const int granted = std::async(std::launch::async, [=] {
                                SetRTThreadPriority(GetCurrentThreadHandle(), priority);
                                return GetRTThreadPriority(GetCurrentThreadHandle());
                            }).get();
        script.Once(call, [=] { EXPECT_EQ(GetRTThreadPriority(GetCurrentThreadHandle()), granted) << call; });
    };
    expectPriority("stream.RetrieveResult", enginePriority);
    expectPriority("OnImageGrabbed", lowest);

    camera.StartGrabbing(1, GrabStrategy_OneByOne, GrabLoop_Camera);
    device.stream.Expose();
    WaitForTheEnd();
}

using WaitingThread = RigTest;

TEST_F(WaitingThread, IsTheOnlyOne) {
    camera.StartGrabbing();
    auto retrieval = RetrieveElsewhere();
    // Trying twice shows that a refused retrieval does not take the place of the one that is
    // waiting.
    for (int attempt = 0; attempt < 2; ++attempt) {
        EXPECT_THROWS_WITH(Retrieve(), RuntimeException, "There is already a thread waiting for a result.");
    }
    device.stream.Expose();
    EXPECT_TRUE(retrieval.get());
    EXPECT_TRUE(Grab());
}

TEST_F(WaitingThread, ReturnsNothingFromAGrabThatWasStartedMeanwhile) {
    for (const EGrabStrategy strategy : {GrabStrategy_OneByOne, GrabStrategy_UpcomingImage}) {
        Rig rig;
        rig.camera.StartGrabbing(strategy);
        auto retrieval = rig.RetrieveElsewhere();

        // Holding the lock keeps the other thread from finishing between the two grabs.
        rig.lock.Lock();
        rig.camera.StopGrabbing();
        rig.camera.StartGrabbing();
        rig.Arrive(2);
        rig.lock.Unlock();
        // The ids 1 and 2 both arrive here, so the other thread, which began to wait in the first
        // grab, has taken no image from the second.
        EXPECT_EQ(rig.Retrieve()->GetID(), 1);
        EXPECT_FALSE(retrieval.get());
        EXPECT_EQ(rig.Retrieve()->GetID(), 2);
    }
}

}  // namespace
}  // namespace Kovra::Test
