/*
 * Tests grabbing where the test itself retrieves the images: the order of device calls at start
 * and stop, refused starts, numbering, timeouts, counted grabs and single grabs. The fixture joins
 * a camera to a fake device; a test exposes images on its stream, retrieves them and compares the
 * recorded calls, ids or live buffers. Much of it concerns what remains after a step, such as
 * parameters that can be written again, buffers still held by results, and a device left open or
 * closed as before. Tables of cases build a fresh rig per row where one row could disturb the
 * next.
 */
#include <kovra/DeviceClass.h>

#include "camera/Rig.h"

namespace Kovra::Test {
namespace {

using Grabbing = RigTest;

TEST_F(Grabbing, StartAndStopDriveTheGrabberInOrder) {
    camera.MaxNumBuffer.SetValue(1);
    camera.Open();
    // Drops the calls made by opening, so that the next comparison begins with the start itself.
    script.Take();

    camera.StartGrabbing();
    EXPECT_EQ(script.Take(),
              "OnGrabStart stream.Open stream.PrepareGrab factory.AllocateBuffer stream.StartStreaming "
              "stream.RegisterBuffer stream.QueueBuffer AcquisitionStart OnGrabStarted");
    EXPECT_TRUE(camera.IsGrabbing());
    EXPECT_FALSE(camera.GetGrabStopWaitObject().Wait(0));

    camera.StopGrabbing();
    // The second stop must add nothing to the sequence below.
    camera.StopGrabbing();
    // With 1 buffer, the first stream.RetrieveResult after the flush brings it back to be freed,
    // and the second finds nothing more and ends the loop. The stream grabber is closed after
    // that.
    EXPECT_EQ(script.Take(),
              "OnGrabStop AcquisitionStop stream.StopStreaming stream.FlushBuffers stream.RetrieveResult "
              "factory.FreeBuffer stream.RetrieveResult stream.FinishGrab stream.Close OnGrabStopped");
    EXPECT_FALSE(camera.IsGrabbing());
    EXPECT_TRUE(camera.GetGrabStopWaitObject().Wait(0));
}

TEST_F(Grabbing, ClosesOnlyADeviceThatTheClientHasNotOpened) {
    camera.StartGrabbing();
    EXPECT_TRUE(camera.IsOpen());
    camera.StopGrabbing();
    EXPECT_FALSE(camera.IsOpen());

    camera.StartGrabbing();
    // The device is open already, for the start has opened it. The explicit call makes it the
    // client's, so the stop no longer closes it.
    camera.Open();
    camera.StopGrabbing();
    EXPECT_TRUE(camera.IsOpen());
}

TEST_F(Grabbing, LeavesAcquisitionToTheClientIfToldTo) {
    camera.AcquisitionStartStopExecutionEnable.SetValue(false);
    // A count of 1 would also make the engine stop acquisition by itself, so the check covers that
    // command along with the one at the start.
    camera.StartGrabbing(1);
    Grab();
    EXPECT_EQ(script.Take("Acquisition"), "");
}

// Each row spoils one precondition of an otherwise sound rig. The start has to name the obstacle
// and take back whatever it had already done.
TEST_F(Grabbing, AStartThatCannotWorkSaysWhyAndLeavesTheCameraIdle) {
    // Replaces the stream grabber's node map. The rows that use it leave out a node that the start
    // has to set, or give it an increment or maximum that the needed buffer size does not meet.
    const auto streamNodes = [](const char* xml) {
        return [xml](Rig& rig) { rig.device.stream.nodeMap = MakeNodeMap(xml); };
    };
    const struct {
        std::function<void(Rig&)> spoil;
        const char* error;
        EGrabStrategy strategy = GrabStrategy_OneByOne;
    } cases[] = {
        {[](Rig& rig) { rig.camera.DetachDevice(); }, "No device attached."},
        {[](Rig& rig) { rig.device.hasGrabbers = false; }, "The attached device does not support grabbing."},
        {[](Rig& rig) { rig.device.info.SetDeviceClass(kDeviceClassUsb); },
         "Grab strategy Upcoming Image is not supported for USB camera devices.", GrabStrategy_UpcomingImage},
        {[](Rig& rig) { rig.device.stream.Open(); },
         "The stream grabber of the attached device is already open. It might already being used for grabbing."},
        {[](Rig& rig) {
             rig.device.info.SetDeviceClass(kDeviceClassGenTlCxp);
             rig.camera.BufferHandlingMode.SetValue("Stream");
         },
         "The transport does not support stream queueing mode because all stream buffers must be registered before "
         "starting."},
        {[](Rig& rig) { CIntegerParameter(rig.device.nodeMap.get(), "PayloadSize").SetValue(0); },
         "The payload size must not be 0."},
        {streamNodes("<Integer Name='MaxNumBuffer'/>"), "Cannot set stream grabber value 'MaxBufferSize'."},
        {streamNodes("<Integer Name='MaxBufferSize'><Min>0</Min><Inc>5</Inc></Integer>"), "'MaxBufferSize'."},
        {streamNodes("<Integer Name='MaxBufferSize'><Max>63</Max></Integer>"), "'MaxBufferSize'."},
        {streamNodes("<Integer Name='MaxBufferSize'/>"), "Cannot set stream grabber value 'MaxNumBuffer'."},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.error);
        Rig rig;
        row.spoil(rig);
        // One row opens the stream grabber beforehand, as another user would. The failed start
        // must not close it, while in the other rows it must not leave it open.
        const bool wasOpen = rig.device.stream.IsOpen();
        EXPECT_THROWS_WITH(rig.camera.StartGrabbing(row.strategy), RuntimeException, row.error);
        EXPECT_FALSE(rig.camera.IsGrabbing());
        EXPECT_TRUE(rig.camera.OutputQueueSize.IsWritable());
        EXPECT_EQ(rig.device.stream.IsOpen(), wasOpen);
    }

    EXPECT_THROWS_WITH(camera.StartGrabbing(size_t{0}), OutOfRangeException,
                       "Maximum count of images to grab cannot be 0.");
    // Lack of memory has an exception type of its own and is not turned into the general
    // "Unexpected error!" of other standard exceptions.
    script.Once("stream.PrepareGrab", [] { throw std::bad_alloc(); });
    EXPECT_THROWS_WITH(camera.StartGrabbing(), BadAllocException, "Out of memory! std::bad_alloc");
}

// The refusal must come before anything is set up or undone: the parameters stay locked and the
// running grab still delivers its image.
TEST_F(Grabbing, ASecondStartLeavesTheRunningGrabAlone) {
    camera.StartGrabbing();
    CGrabResultPtr result;
    EXPECT_THROWS_WITH(camera.StartGrabbing(), RuntimeException, "Grabbing has already been started.");
    EXPECT_THROWS_WITH(camera.GrabOne(0, result), RuntimeException, "Grabbing has already been started.");
    EXPECT_FALSE(camera.MaxNumBuffer.IsWritable());
    EXPECT_TRUE(Grab()->GrabSucceeded());
}

TEST_F(Grabbing, IdsGoOnOverGrabsWhileImageNumbersRestart) {
    // The three numbers are the id, the image number within the grab and the camera context.
    const auto numbers = [](const CGrabResultPtr& result) {
        return std::tuple(result->GetID(), result->GetImageNumber(), result->GetCameraContext());
    };
    camera.StartGrabbing();
    EXPECT_EQ(numbers(Grab()), std::tuple(1, 1, 0));

    device.stream.Expose([](GrabResultFields& fields) { fields.status = GrabStatus_Canceled; });
    // A cancelled buffer gets the id 0 and uses up none, but it does count as an image. The failed
    // one after it therefore has the id 2 and the image number 3.
    EXPECT_EQ(numbers(Retrieve()), std::tuple(0, 2, 0));

    camera.SetCameraContext(-5);
    device.stream.Expose([](GrabResultFields& fields) {
        fields.status = GrabStatus_Failed;
        fields.errorDescription = "packets lost";
    });
    CGrabResultPtr failed = Retrieve();
    EXPECT_EQ(numbers(failed), std::tuple(2, 3, -5));
    EXPECT_EQ(failed->GetErrorDescription(), "packets lost");

    camera.StopGrabbing();
    EXPECT_FALSE(camera.RetrieveResult(kPatienceMs, failed));
    EXPECT_FALSE(failed);
    camera.StartGrabbing();
    // The id goes on from 2 to 3 over the restart, the image number begins at 1 again, and the
    // context set during the first grab still holds.
    EXPECT_EQ(numbers(Grab()), std::tuple(3, 1, -5));
}

TEST_F(Grabbing, ATimeOutSaysWhetherBuffersAreLackingAndKeepsTheGrab) {
    camera.MaxNumBuffer.SetValue(1);
    camera.StartGrabbing();
    CGrabResultPtr result;
    EXPECT_FALSE(camera.RetrieveResult(0, result, TimeoutHandling_ReturnFalse));
    EXPECT_THAT(TakeLog(), Not(HasSubstr("timed out")));

    const auto before = std::chrono::steady_clock::now();
    EXPECT_THROWS_WITH(camera.RetrieveResult(20, result), TimeoutException, "Grab timed out. Possible reasons are: ");
    EXPECT_GE(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(20));
    EXPECT_THAT(TakeLog(), HasSubstr("Grab timed out. [timeout=20][queued_buffers=1]"));

    // The held result keeps the only buffer, so none is queued and the next timeout must give that
    // as its cause instead of the general list of reasons.
    CGrabResultPtr held = Grab();
    EXPECT_THROWS_WITH(camera.RetrieveResult(0, result), TimeoutException,
                       "Grab timed out. No buffers are available for grabbing.");

    device.stream.RunFreely();
    EXPECT_TRUE(camera.RetrieveResult(kPatienceMs, held)) << "the pointer's former result frees the only buffer";
}

TEST_F(Grabbing, TooManyHeldResultsFailTheRetrievalButKeepTheImage) {
    camera.MaxNumGrabResults.SetValue(2);
    camera.StartGrabbing();
    // Both permitted results are in use from here on. The third image is grabbed all the same, but
    // it cannot be handed out until one of them is released.
    CGrabResultPtr held[] = {Grab(), Grab()};
    EXPECT_THROWS_WITH(Grab(), RuntimeException,
                       "Cannot retrieve grab result. The maximum number of available grab results (2) has been "
                       "reached. Check the MaxNumGrabResults setting of the camera object.");
    held[0].Release();
    // Block 3 is the image on which the retrieval above failed, so it was kept and not dropped.
    EXPECT_EQ(Retrieve()->GetBlockID(), 3U);
}

TEST_F(Grabbing, ACountedGrabQueuesNoMoreThanItNeedsAndStopsAcquisitionEarly) {
    for (const int buffers : {2, 10}) {
        Rig rig;
        rig.camera.MaxNumBuffer.SetValue(buffers);
        rig.camera.StartGrabbing(3);
        // A grab of 3 images allocates 3 of the 10 permitted buffers, or both if 2 are permitted.
        EXPECT_EQ(rig.factory.liveBuffers, static_cast<size_t>(std::min(buffers, 3)));
        // The result is released at once, which returns its buffer. With 2 buffers, that one is
        // needed again for the third image.
        rig.Grab();
        rig.Arrive(1);
        EXPECT_EQ(rig.script.Count("AcquisitionStop"), 0U);
        rig.Arrive(1);
        // The third image ends acquisition on arrival, while two images still wait to be
        // retrieved. The grab itself goes on until the last of them is handed out.
        ASSERT_TRUE(rig.script.WaitFor("AcquisitionStop"));

        rig.Retrieve();
        EXPECT_TRUE(rig.camera.IsGrabbing());
        EXPECT_EQ(rig.Retrieve()->GetBlockID(), 3U);
        EXPECT_FALSE(rig.camera.IsGrabbing());
        // Three images take three queueings: with 2 buffers one is queued twice, with 10 permitted
        // none is. A buffer that comes back later is not queued again.
        EXPECT_EQ(rig.script.Count("stream.QueueBuffer"), 3U);
        EXPECT_EQ(rig.script.Count("AcquisitionStop"), 1U);
    }
}

TEST_F(Grabbing, ACountedGrabStopsAcquisitionOnceHoweverFastImagesCome) {
    device.stream.RunFreely();
    camera.Open();
    for (size_t round = 0; round < 100; ++round) {
        if (round % 2 == 0) {
            // Holds the start command back until a result is ready, so that with a count of 1 the
            // last image is in before the start has finished. The stop must still come after the
            // start, and once.
            script.Once("AcquisitionStart", [&] { EXPECT_TRUE(camera.GetGrabResultWaitObject().Wait(kPatienceMs)); });
        }
        // The count goes through 1, 2 and 3 while the delay above comes in every other round, so
        // six rounds cover each count both with and without it.
        camera.StartGrabbing(1 + round % 3);
        while (camera.IsGrabbing()) {
            Retrieve();
        }
        ASSERT_EQ(script.Take("Acquisition"), "AcquisitionStart AcquisitionStop");
    }
}

// Five images arrive, but NewestOnly hands out the last one, and that makes one of the two results
// asked for. The grab therefore goes on after it.
TEST_F(Grabbing, ACountIsOfResultsHandedOutEvenWhereImagesAreSkippedOrAHandlerThrows) {
    camera.StartGrabbing(2, GrabStrategy_NewestOnly);
    Arrive(5);
    script.Fail("OnImageGrabbed");
    CGrabResultPtr result;
    EXPECT_THROW(camera.RetrieveResult(0, result), AccessException);
    // The handler's exception reaches the caller after the result has been stored, so the image is
    // not lost.
    EXPECT_EQ(result->GetBlockID(), 5U);
    EXPECT_TRUE(camera.IsGrabbing());

    script.Fail("OnImageGrabbed");
    EXPECT_THROW(Grab(), AccessException);
    // The second result completes the count although its handler threw as well.
    EXPECT_FALSE(camera.IsGrabbing());
}

// The calls share one camera, so a grab left running by a timeout, an error or a failed image
// would make the next one fail with "already been started".
TEST_F(Grabbing, GrabOneAlwaysLeavesTheCameraAsItWas) {
    CGrabResultPtr result;
    EXPECT_FALSE(camera.GrabOne(1, result, TimeoutHandling_ReturnFalse));
    EXPECT_THROWS_WITH(camera.GrabOne(1, result), TimeoutException, "Grab timed out.");

    // GrabOne starts and waits in a single call, so the stream has to be triggered from within the
    // start command.
    script.Once("AcquisitionStart", [&] { device.stream.SignalInVain(); });
    EXPECT_THROWS_WITH(camera.GrabOne(kPatienceMs, result), GenericException, "the retrieval fails");

    script.Once("AcquisitionStart",
                [&] { device.stream.Expose([](GrabResultFields& fields) { fields.status = GrabStatus_Failed; }); });
    // False here does not mean that there is no result: the failed image is handed out so that the
    // caller can look at its error.
    EXPECT_FALSE(camera.GrabOne(kPatienceMs, result));
    EXPECT_TRUE(result);

    device.stream.RunFreely();
    EXPECT_TRUE(camera.GrabOne(kPatienceMs, result));
    EXPECT_FALSE(camera.IsOpen());
    // The camera is closed again, but the result still holds its buffer, which must outlive the
    // grab.
    EXPECT_EQ(factory.liveBuffers, 1U);
}

TEST_F(Grabbing, ExtendedIdsAreSwitchedOnForTheGrabOnly) {
    CBooleanParameter atGrabber(device.stream.nodeMap.get(), "UseExtendedIdIfAvailable");
    for (const bool before : {false, true}) {
        for (const bool wanted : {false, true}) {
            atGrabber.SetValue(before);
            camera.UseExtendedIdIfAvailable.SetValue(wanted);
            camera.StartGrabbing();
            // The camera's setting can switch the feature on but not off: if the grabber had it on
            // before, it stays on even where the camera does not ask for it.
            EXPECT_EQ(atGrabber.GetValue(), before || wanted);
            camera.StopGrabbing();
            EXPECT_EQ(atGrabber.GetValue(), before);
        }
    }

    // The last grab has saved true; a start that fails before it saves anything must not write that back.
    atGrabber.SetValue(false);
    script.Fail("stream.Open");
    EXPECT_THROW(camera.StartGrabbing(), AccessException);
    EXPECT_FALSE(atGrabber.GetValue());
}

TEST_F(Grabbing, ADerivedCameraSuppliesTheResultObjectsOncePerGrab) {
    // Notes its initialisation and its end in the script, which makes the lifetime of the result
    // objects visible.
    struct Result : CGrabResultData {
        explicit Result(CallScript& script) : calls(script) {}
        ~Result() override { calls.Note("result.Deleted"); }
        void Initialize() override { calls.Note("result.Initialize"); }
        CallScript& calls;
    };
    struct Derived : CInstantCamera {
        // The object is created with new and given up to the camera, which deletes it once neither
        // the grab nor a result pointer needs it.
        CGrabResultData* CreateDeviceSpecificGrabResultData() override { return new Result(*calls); }
        CallScript* calls = nullptr;
    } derived;
    derived.calls = &script;
    // Moves the fake device over from the fixture's camera. It belongs to the rig, so the derived
    // camera must not destroy it.
    derived.Attach(camera.DetachDevice(), Cleanup_None);
    derived.MaxNumGrabResults.SetValue(2);
    device.stream.RunFreely();

    derived.StartGrabbing(5);
    CGrabResultPtr result;
    while (derived.IsGrabbing()) {
        derived.RetrieveResult(kPatienceMs, result);
        EXPECT_NE(dynamic_cast<Result*>(result.operator->()), nullptr);
    }
    // The 5 images share 2 objects, created once and used again. At the end of the grab the free
    // one is deleted, while the other lives on until the pointer lets go of it.
    EXPECT_EQ(script.Take("result."), "result.Initialize result.Initialize result.Deleted");
    result.Release();
    EXPECT_EQ(script.Take("result."), "result.Deleted");
}

}  // namespace
}  // namespace Kovra::Test
