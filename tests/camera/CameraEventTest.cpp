/*
 * Posts events to a fake device and checks which ones reach the registered handlers, in what
 * order, and what happens when an event, a node or a handler fails. Events come by two routes:
 * through the device's event queue, emptied by Process or by a waiting retrieval, or by a direct
 * write to a node that has callbacks hooked on it. The recorder notes the user number and the
 * value, so "7=1" is value 1 heard under number 7.
 */
#include <cstdio>

#include "camera/Rig.h"

namespace Kovra::Test {
namespace {

class CameraEvents : public RigTest {
protected:
    CameraEvents() {
        EnableCameraEvents();
        cameraEvents.heard.clear();
    }

    void Process() { camera.GetExtensionInterface().ProcessCameraEvents(); }
    void Write(const char* node, int64_t value) { CIntegerParameter(device.nodeMap.get(), node).SetValue(value); }
};

TEST_F(CameraEvents, AreDeliveredInOrderUpToAGarbledOne) {
    camera.StartGrabbing();
    device.events.Post(1);
    device.events.Post(2);
    device.events.Post(3, 0xE1);
    device.events.Post(4);
    // Delivery stops at the garbled third event. The first two have reached the handler by then,
    // and the fourth stays queued, which keeps the wait object signalled. The second pass goes on
    // with the fourth and does not retry the third.
    EXPECT_THROWS_WITH(Process(), RuntimeException, "Failure while event grabbing, msg = garbled");
    EXPECT_THAT(cameraEvents.heard, ElementsAre("7=1", "7=2"));
    EXPECT_TRUE(camera.GetCameraEventWaitObject().Wait(0));

    Process();
    EXPECT_THAT(cameraEvents.heard, ElementsAre("7=1", "7=2", "7=4"));
}

TEST_F(CameraEvents, ReachTheirHandlersWhileARetrievalGoesOnWaiting) {
    camera.StartGrabbing();
    auto retrieval = RetrieveElsewhere();
    for (uint8_t event = 1; event <= 3; ++event) {
        device.events.Post(event);
        // No image is exposed yet, so the retrieval has to wake for an event, deliver it and go
        // back to waiting, three times over.
        ASSERT_TRUE(script.WaitFor("OnCameraEvent", event));
    }
    device.stream.Expose();
    EXPECT_TRUE(retrieval.get());
}

TEST_F(CameraEvents, AreGrabbedOnlyIfWantedAndOffered) {
    Rig unwanted;
    Rig withoutSelector(FakeDevice::kGrabFeatures);
    withoutSelector.camera.GrabCameraEvents.SetValue(true);
    for (Rig* rig : {&unwanted, &withoutSelector}) {
        rig->device.events.Post(1);
        rig->camera.StartGrabbing(1);
        rig->Grab();
        EXPECT_EQ(rig->script.Take("events."), "");
    }
    EXPECT_EQ(withoutSelector.script.Count("device.CreateEventAdapter"), 0U);
}

TEST_F(CameraEvents, AGrabberThatSignalsInVainHoldsNobodyUp) {
    camera.StartGrabbing();
    device.events.SignalInVain();
    Process();
    CGrabResultPtr result;
    // The signal has no event behind it, so this must run into its 2 ms timeout and return false.
    EXPECT_FALSE(camera.RetrieveResult(2, result, TimeoutHandling_ReturnFalse));
    EXPECT_TRUE(Grab());
}

TEST_F(CameraEvents, AHandlerMayStopTheGrabEvenIfThatClosesTheDevice) {
    for (const bool isOpenedByClient : {false, true}) {
        Rig rig;
        rig.EnableCameraEvents();
        if (isOpenedByClient) {
            rig.camera.Open();
        }
        rig.camera.StartGrabbing();
        rig.script.Once("OnCameraEvent", [&] { rig.camera.StopGrabbing(); });
        rig.device.events.Post(1);
        rig.device.events.Post(2);

        CGrabResultPtr result;
        EXPECT_FALSE(rig.camera.RetrieveResult(kPatienceMs, result));
        EXPECT_EQ(rig.script.Count("events.RetrieveEvent"), 1U);
        // The stop closes a device that the start had opened, but leaves open one that the client
        // opened itself.
        EXPECT_EQ(rig.camera.IsOpen(), isOpenedByClient);
    }
}

TEST_F(CameraEvents, ProcessingSeesAStopThatCameWhileItWaitedForTheLock) {
    camera.StartGrabbing();
    device.events.Post(1);
    camera.GetExtensionInterface().SetExternalLock(&lock);
    // Lets another thread finish a whole stop before Process has the lock. The event is still
    // queued, so Process must look at the grab state again after locking, or it would retrieve an
    // event for a stopped grab.
    script.Once("lock.Lock", [&] { std::thread([&] { camera.StopGrabbing(); }).join(); });
    Process();
    EXPECT_EQ(script.Count("events.RetrieveEvent"), 0U);
}

TEST_F(CameraEvents, HandlersAreHookedPerNodeAndOnlyWhileTheDeviceIsOpen) {
    Write("EventValue", 1);
    camera.Open();
    camera.RegisterCameraEventHandler(&cameraEvents, "OtherValue", 8, RegistrationMode_Append, Cleanup_None);
    Write("EventValue", 2);
    Write("OtherValue", 3);
    camera.Close();
    Write("OtherValue", 4);
    camera.Open();

    EXPECT_TRUE(camera.DeregisterCameraEventHandler(&cameraEvents, "EventValue"));
    EXPECT_FALSE(camera.DeregisterCameraEventHandler(&cameraEvents, "EventValue"));
    Write("EventValue", 5);
    Write("OtherValue", 6);
    // Values 1 and 4 were written while the device was closed, and 5 after its node had lost the
    // handler, so they are missing. The hook on OtherValue survives both the reopening and the
    // other node's deregistration.
    EXPECT_THAT(cameraEvents.heard, ElementsAre("+OtherValue8", "7=2", "8=3", "-EventValue7", "8=6"));
}

TEST_F(CameraEvents, AFailingHandlerIsLoggedWithItsNumberAndTheNextEventStillReachesIt) {
    // Binding to the base gives the address of that part of the recorder, which may differ from
    // the recorder's own address.
    const CCameraEventHandler& handler = cameraEvents;
    char number[32];
    std::snprintf(number, sizeof number, "%zx", reinterpret_cast<uintptr_t>(&handler));
    const struct {
        Fault fault;
        std::string line;
    } cases[] = {
        {Fault::GenICam, "Exception caught while notifying event OnCameraEvent handler " + std::string(number) +
                             ", rethrow=0, msg=scripted"},
        {Fault::Unknown, "Unknown exception caught while notifying event OnCameraEvent handler " + std::string(number) +
                             ", rethrow=0\n"},
    };
    camera.Open();
    int64_t value = 0;
    for (const auto& row : cases) {
        script.Fail("OnCameraEvent", row.fault);
        Write("EventValue", ++value);
        EXPECT_THAT(TakeLog(), HasSubstr(row.line));
    }
    Write("EventValue", ++value);
    EXPECT_THAT(cameraEvents.heard, ElementsAre("7=1", "7=2", "7=3"));
}

TEST_F(CameraEvents, AMissingNodeFailsOnlyARegistrationThatRequiresIt) {
    const char* const missing =
        "Node Typo for registering camera event callback not found. The spelling of the node's name may be wrong.";
    const auto add = [&](ECameraEventAvailability availability) {
        camera.RegisterCameraEventHandler(new CameraEventRecorder(script), "Typo", 0, RegistrationMode_Append,
                                          Cleanup_Destroy, availability);
    };
    add(CameraEventAvailability_Optional);
    camera.Open();
    script.Take();
    EXPECT_THROWS_WITH(add(CameraEventAvailability_Required), RuntimeException, missing);
    // With Cleanup_Destroy the handler is deleted even if its registration fails, so the caller
    // has nothing left to free.
    EXPECT_EQ(script.Take(), "Deleted");

    camera.Close();
    // On a closed camera the same registration is accepted, and the error comes from Open instead.
    add(CameraEventAvailability_Required);
    EXPECT_THROWS_WITH(camera.Open(), RuntimeException, missing);
    EXPECT_FALSE(camera.IsOpen());
    EXPECT_EQ(device.Leftovers(), "");
    // The failed Open must leave the sound handler on EventValue unhooked as well, or this write
    // would be heard.
    Write("EventValue", 1);
    EXPECT_THAT(cameraEvents.heard, ElementsAre());
}

}  // namespace
}  // namespace Kovra::Test
