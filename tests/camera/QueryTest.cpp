/*
 * Asks a camera about its device, node maps, device class, SFNC version and trigger readiness, and
 * checks the answers in each state: bare, attached, open and grabbing. The tests change the fake
 * device behind the camera and ask again, which shows what the camera remembers until the next
 * attachment and what it reads afresh. Where locking matters, the rig's lock serves as the
 * camera's external lock, and the script's record of calls tells when it was held. A listener also
 * compares the camera's answers with each other from inside its events.
 */
#include <mutex>
#include <string>
#include <vector>

#include <kovra/DeviceClass.h>

#include "camera/Rig.h"

namespace Kovra::Test {
namespace {

using Queries = RigTest;

TEST_F(Queries, NeedAnAttachedOrAnOpenDevice) {
    const struct {
        std::function<void(CInstantCamera&)> ask;
        // Null marks a query that needs only an attached device; the other rows must also fail on
        // a device that is attached but closed.
        const char* errorIfClosed = nullptr;
    } cases[] = {
        {&CInstantCamera::GetNodeMap},
        {&CInstantCamera::GetTLNodeMap},
        {&CInstantCamera::GetSfncVersion},
        {&CInstantCamera::GetStreamGrabberNodeMap, "Cannot get the stream grabber from a closed device."},
        {&CInstantCamera::GetEventGrabberNodeMap, "Cannot get the event grabber from a closed device."},
        {&CInstantCamera::GetCameraEventWaitObject, "The device is not open."},
    };
    CInstantCamera bare;
    for (const auto& row : cases) {
        EXPECT_THROWS_WITH(row.ask(bare), RuntimeException, "No device attached.");
        if (row.errorIfClosed != nullptr) {
            EXPECT_THROWS_WITH(row.ask(camera), RuntimeException, row.errorIfClosed);
        } else {
            row.ask(camera);
        }
    }
    // These two answer without a device instead of throwing. The wait object is already signalled,
    // since no grab runs.
    EXPECT_FALSE(bare.GetDeviceInfo().IsDeviceClassAvailable());
    EXPECT_TRUE(bare.GetGrabStopWaitObject().Wait(0));
}

TEST_F(Queries, AnswerTheDevicesPartsOrOneEmptyNodeMap) {
    device.tlNodeMap = MakeNodeMap("");
    device.events.nodeMap = MakeNodeMap("");
    camera.Open();
    EXPECT_EQ(&camera.GetDeviceInfo(), &device.info);
    EXPECT_EQ(&camera.GetNodeMap(), device.nodeMap.get());
    EXPECT_EQ(&camera.GetTLNodeMap(), device.tlNodeMap.get());
    EXPECT_EQ(&camera.GetStreamGrabberNodeMap(), device.stream.nodeMap.get());
    EXPECT_EQ(&camera.GetEventGrabberNodeMap(), device.events.nodeMap.get());

    Rig poor("");
    // A null handler with ReplaceAll just clears the list, so no registered configuration acts on
    // this featureless device when it opens.
    poor.camera.RegisterConfiguration(nullptr, RegistrationMode_ReplaceAll, Cleanup_None);
    poor.camera.Open();
    const GenApi::INodeMap* const empty = &poor.camera.GetNodeMap();
    EXPECT_EQ(empty->GetNode("PayloadSize"), nullptr);
    EXPECT_EQ(&poor.camera.GetTLNodeMap(), empty);
    // The first pass now has a stream grabber without a node map, the second no grabbers at all.
    // Both must give the same empty map, compared by address, and an event wait object that is not
    // signalled.
    poor.device.stream.nodeMap.reset();
    for (const bool hasGrabbers : {true, false}) {
        poor.device.hasGrabbers = hasGrabbers;
        EXPECT_EQ(&poor.camera.GetStreamGrabberNodeMap(), empty);
        EXPECT_EQ(&poor.camera.GetEventGrabberNodeMap(), empty);
        EXPECT_FALSE(poor.camera.GetCameraEventWaitObject().Wait(0));
    }
}

TEST_F(Queries, TheDeviceClassIsDeterminedOncePerAttachment) {
    // Joins the answers, so that two kinds claimed at once, such as "GigEUsb", fail as well.
    const auto kind = [&] {
        return std::string(camera.IsGigE() ? "GigE" : "") + (camera.IsUsb() ? "Usb" : "") +
               (camera.IsCameraLink() ? "CameraLink" : "") + (camera.IsCxp() ? "Cxp" : "");
    };
    // The class decides before the transport layer type: "DravekGigE" with "CXP" is GigE.
    // "DravekGTC/x" is Cxp only with "CXP", "xDravekGTC" shows that the name must begin that way,
    // and "DravekGigE2" that a longer name is not GigE.
    const struct {
        const char *deviceClass, *tlType, *kind;
    } cases[] = {
        {"DravekGigE", "CXP", "GigE"}, {"DravekUsb", "U3V", "Usb"}, {"DravekCameraLink", "CL", "CameraLink"},
        {"DravekGTC/x", "CXP", "Cxp"}, {"DravekGTC/x", "GEV", ""},  {"xDravekGTC", "CXP", ""},
        {"DravekGigE2", "GEV", ""},
    };
    for (const auto& row : cases) {
        device.info.SetDeviceClass(row.deviceClass).SetTLType(row.tlType);
        camera.Attach(&device, Cleanup_None);
        EXPECT_EQ(kind(), row.kind) << row.deviceClass;
        // Changed behind the camera's back: the answer learnt above must hold until the device is
        // detached.
        device.info.SetDeviceClass(kDeviceClassUsb);
        EXPECT_EQ(kind(), row.kind) << row.deviceClass;
        camera.DetachDevice();
        EXPECT_EQ(kind(), "");
    }
}

// So a handler that holds a lock that comes after the camera lock, as a camera event's does, may ask.
TEST_F(Queries, TheDeviceClassOnceLearntIsAnsweredWithoutTheCameraLock) {
    camera.GetExtensionInterface().SetExternalLock(&lock);
    // The first question learns the class for all the kinds. Its own locking is then taken off the
    // record, so that only the later questions count.
    EXPECT_FALSE(camera.IsUsb());
    script.Take();
    EXPECT_FALSE(camera.IsGigE());
    EXPECT_FALSE(camera.IsCameraLink());
    EXPECT_EQ(script.Take("lock."), "");
}

// Another thread may let go of the device at any moment, and its description with it.
TEST_F(Queries, TheTransportLayerTypeIsReadUnderTheCameraLock) {
    struct DescribedCamera : CInstantCamera {
        explicit DescribedCamera(CallScript& calls) : script(calls) {}
        const CDeviceInfo& GetDeviceInfo() const override {
            script.Note("GetDeviceInfo");
            return CInstantCamera::GetDeviceInfo();
        }
        CallScript& script;
    } described(script);
    device.info.SetDeviceClass("DravekGTC/x").SetTLType("CXP");
    described.Attach(&device, Cleanup_None);
    described.GetExtensionInterface().SetExternalLock(&lock);
    script.Take();

    EXPECT_TRUE(described.IsCxp());
    // Locks minus unlocks up to the first read: Lock, Unlock, Lock, GetDeviceInfo gives 1. A read
    // outside the lock would give 0.
    int heldAtRead = 0;
    for (const std::string& call : script.Calls()) {
        if (call == "GetDeviceInfo") {
            break;
        }
        heldAtRead += call == "lock.Lock" ? 1 : call == "lock.Unlock" ? -1 : 0;
    }
    EXPECT_EQ(heldAtRead, 1);
}

TEST_F(Queries, TheSfncVersionIsReadOncePerAttachmentAndWholeOrNotAtAll) {
    const std::string majorAndMinor = R"(<Integer Name="DeviceSFNCVersionMajor"><Value>2</Value></Integer>
                                         <Integer Name="DeviceSFNCVersionMinor"><Value>5</Value></Integer>)";
    Rig whole(majorAndMinor + R"(<Integer Name="DeviceSFNCVersionSubMinor"><Value>1</Value></Integer>)");
    EXPECT_EQ(whole.camera.GetSfncVersion(), (VersionInfo{2, 5, 1}));
    // The answer stays 2.5.1 after this change; only attaching again, even the same device, makes
    // it 3.5.1.
    CIntegerParameter(whole.device.nodeMap.get(), "DeviceSFNCVersionMajor").SetValue(3);
    EXPECT_EQ(whole.camera.GetSfncVersion(), (VersionInfo{2, 5, 1}));
    whole.camera.Attach(&whole.device, Cleanup_None);
    EXPECT_EQ(whole.camera.GetSfncVersion(), (VersionInfo{3, 5, 1}));

    EXPECT_EQ(camera.GetSfncVersion(), VersionInfo{});
    EXPECT_EQ(Rig("").camera.GetSfncVersion(), VersionInfo{});
    // A missing part is an error, not 2.5.0, whereas a map without any of the three gives the
    // default version.
    EXPECT_THROWS_WITH(Rig(majorAndMinor).camera.GetSfncVersion(), RuntimeException,
                       "Failed to read SFNC version from camera device node map.");
}

/// Notes each event in which the camera's answers contradict each other: grabbing while its grab-stop wait object says
/// that no grab runs, or open without a device.
struct Witness : ConfigurationListener, CImageEventHandler {
    explicit Witness(CallScript& calls) : script(calls) {}

    void Hear(CInstantCamera& camera, const char* event) override {
        const bool isGrabbing = camera.IsGrabbing();
        // The wait object is signalled when no grab runs, so the two values must differ; equal
        // ones are a contradiction.
        if (isGrabbing == camera.GetGrabStopWaitObject().Wait(0) ||
            (camera.IsOpen() && !camera.IsKovraDeviceAttached())) {
            const std::lock_guard lock(mutex);
            contradictions.push_back(std::string(event) + (isGrabbing ? " while grabbing" : " while not grabbing"));
        }
    }
    void OnImageGrabbed(CInstantCamera& camera, const CGrabResultPtr&) override {
        Hear(camera, "OnImageGrabbed");
        // Noted after the check, so a test that waits for the note knows that the check is done.
        script.Note("witness.OnImageGrabbed");
    }

    CallScript& script;
    std::mutex mutex;
    std::vector<std::string> contradictions;
};

TEST_F(Queries, AgreeWithEachOtherInEveryEventThatTheCameraTells) {
    Witness witness(script);
    camera.RegisterConfiguration(&witness, RegistrationMode_Append, Cleanup_None);
    camera.RegisterImageEventHandler(&witness, RegistrationMode_Append, Cleanup_None);
    for (const EGrabLoop loop : {GrabLoop_Caller, GrabLoop_Camera}) {
        camera.StartGrabbing(GrabStrategy_OneByOne, loop);
        device.stream.Expose();
        if (loop == GrabLoop_Caller) {
            Retrieve();
        } else {
            // The count of 2 includes the image from the caller's loop in the first pass.
            EXPECT_TRUE(script.WaitFor("witness.OnImageGrabbed", 2));
        }
        camera.StopGrabbing();
    }
    device.stream.RunFreely();
    CGrabResultPtr result;
    EXPECT_TRUE(camera.GrabOne(kPatienceMs, result));
    camera.DestroyDevice();
    // The witness is a local and dies before the fixture's camera, so it has to be deregistered
    // here, after it has heard the device's destruction.
    camera.DeregisterImageEventHandler(&witness);
    camera.DeregisterConfiguration(&witness);
    EXPECT_THAT(witness.contradictions, testing::IsEmpty());
}

using Trigger = RigTest;

const std::string kStatusSelector = R"(<Enumeration Name="AcquisitionStatusSelector">
    <EnumEntry Name="AcquisitionActive"><Value>0</Value></EnumEntry>
    <EnumEntry Name="FrameTriggerWait"><Value>1</Value></EnumEntry><Value>0</Value></Enumeration>)";

TEST_F(Trigger, ReadinessIsAskedOfTheStatusOrElseOfTheLastTrigger) {
    const std::string trigger = FakeDevice::Command("TriggerSoftware");
    // WAIT is the selector's value, which starts at 0. The formula "WAIT" is true only once
    // FrameTriggerWait, 1, is selected; "1 - WAIT" is then 0, though it would be 1 if the selector
    // were left alone.
    const auto status = [](const char* formula) {
        return std::string("<Boolean Name='AcquisitionStatus'><pValue>S</pValue></Boolean><IntSwissKnife Name='S'>") +
               "<pVariable Name='WAIT'>AcquisitionStatusSelector</pVariable><Formula>" + formula +
               "</Formula></IntSwissKnife>";
    };
    // A status, where there is one, outweighs the trigger: the second row is not ready despite its
    // command. A selector without a status is an error even beside a usable trigger, and a
    // write-only trigger cannot be asked whether it is done.
    const struct {
        std::string features;
        bool isReady;
        const char* error = nullptr;
    } cases[] = {
        {kStatusSelector + status("WAIT"), true},
        {kStatusSelector + status("1 - WAIT") + trigger, false},
        {trigger, true},
        {kStatusSelector + trigger, false, "frame trigger ready. AcquisitionStatus is not readable."},
        {FakeDevice::Command("TriggerSoftware", "<ImposedAccessMode>WO</ImposedAccessMode>"), false,
         "The camera device does not support waiting for frame trigger ready."},
        {"", false, "The camera device does not support waiting for frame trigger ready."},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.features);
        Rig rig(row.features);
        if (row.error != nullptr) {
            EXPECT_THROWS_WITH(rig.camera.WaitForFrameTriggerReady(0), RuntimeException, row.error);
        } else if (row.isReady) {
            EXPECT_TRUE(rig.camera.WaitForFrameTriggerReady(0));
        } else {
            EXPECT_FALSE(rig.camera.WaitForFrameTriggerReady(0, TimeoutHandling_ReturnFalse));
            EXPECT_THROWS_WITH(rig.camera.WaitForFrameTriggerReady(2), TimeoutException,
                               "Waiting for frame trigger ready timed out.");
        }
        EXPECT_EQ(rig.camera.CanWaitForFrameTriggerReady(), row.error == nullptr);
    }
}

TEST_F(Trigger, IsExecutedOnlyDuringAGrabOfADeviceThatOffersIt) {
    Rig rig(FakeDevice::kGrabFeatures + "<Integer Name='Offered'/>" +
            FakeDevice::Command("TriggerSoftware", "<pIsAvailable>Offered</pIsAvailable>"));
    // The missing grab is reported first, although the command is unavailable too.
    EXPECT_THROWS_WITH(rig.camera.ExecuteSoftwareTrigger(), RuntimeException, "Grabbing has not been started.");
    rig.camera.StartGrabbing();
    EXPECT_THROWS_WITH(rig.camera.ExecuteSoftwareTrigger(), RuntimeException,
                       "The software trigger command is not available. Check the configuration of the camera.");
    CIntegerParameter(rig.device.nodeMap.get(), "Offered").SetValue(1);
    rig.camera.ExecuteSoftwareTrigger();
    // The two refused calls did not reach the device.
    EXPECT_EQ(rig.script.Count("TriggerSoftware"), 1U);
    rig.camera.DetachDevice();
    EXPECT_FALSE(rig.camera.CanWaitForFrameTriggerReady());

    // This device lacks the command altogether, which has an error of its own, unlike one that is
    // merely unavailable.
    camera.StartGrabbing();
    EXPECT_THROWS_WITH(camera.ExecuteSoftwareTrigger(), RuntimeException,
                       "The device does not support software trigger.");
}

}  // namespace
}  // namespace Kovra::Test
