#include <cstdio>
#include <optional>

#include "camera/Rig.h"
#include "support/EmulatedCamera.h"

namespace Kovra::Test {
namespace {

using DeviceLife = RigTest;

TEST_F(DeviceLife, HandlersBracketEachStepAndRepeatsDoNothing) {
    camera.Open();
    camera.Open();
    EXPECT_TRUE(camera.IsOpen());
    EXPECT_EQ(script.Take(), "OnOpen device.Open device.RegisterRemovalCallback device.CreateEventAdapter OnOpened");

    camera.Close();
    camera.Close();
    EXPECT_FALSE(camera.IsOpen());
    EXPECT_EQ(script.Take(),
              "OnClose device.DestroyEventAdapter device.DeregisterRemovalCallback device.Close OnClosed");

    camera.Attach(&device, Cleanup_None);
    EXPECT_EQ(script.Take(), "OnDetach OnDetached OnAttach OnAttached");

    camera.Attach(nullptr);
    camera.Attach(nullptr);
    camera.Close();
    camera.DestroyDevice();
    EXPECT_EQ(camera.DetachDevice(), nullptr);
    EXPECT_EQ(script.Take(), "OnDetach OnDetached");
    EXPECT_THROWS_WITH(camera.Open(), RuntimeException, "No device attached.");
}

TEST_F(DeviceLife, DetachingStopsTheGrabAndLeavesTheDeviceOpenAndFree) {
    EnableCameraEvents();
    camera.Open();
    camera.StartGrabbing();
    script.Take();

    EXPECT_EQ(camera.DetachDevice(), &device);
    EXPECT_EQ(script.Take("On"), "OnGrabStop OnGrabStopped OnDetach OnDetached");
    EXPECT_TRUE(device.IsOpen());
    EXPECT_EQ(device.Leftovers(), "");
    EXPECT_FALSE(camera.IsKovraDeviceAttached());
    EXPECT_TRUE(camera.GrabCameraEvents.IsWritable());
}

TEST_F(DeviceLife, AccessModesFollowTheSettingsAndTheSettingsAnOpenDevice) {
    const struct {
        bool events, monitor;
        AccessModeSet modes;
    } cases[] = {
        {false, false, DeviceAccessMode_Stream | DeviceAccessMode_Control},
        {true, false, DeviceAccessMode_Stream | DeviceAccessMode_Control | DeviceAccessMode_Event},
        {false, true, DeviceAccessMode_Stream},
        {true, true, DeviceAccessMode_Stream | DeviceAccessMode_Event},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.modes.to_ulong());
        Rig rig;
        rig.camera.GrabCameraEvents.SetValue(row.events);
        rig.camera.MonitorModeActive.SetValue(row.monitor);
        rig.camera.Open();
        EXPECT_EQ(rig.device.GetAccessMode(), row.modes);
        EXPECT_FALSE(rig.camera.MonitorModeActive.IsWritable());

        rig.camera.DetachDevice();
        rig.camera.GrabCameraEvents.SetValue(!row.events);
        rig.camera.MonitorModeActive.SetValue(!row.monitor);
        rig.script.Take();
        rig.camera.Attach(&rig.device, Cleanup_None);
        EXPECT_EQ(rig.script.Take(), "OnAttach device.RegisterRemovalCallback device.CreateEventAdapter OnAttached");
        EXPECT_EQ(rig.camera.GrabCameraEvents(), row.events);
        EXPECT_EQ(rig.camera.MonitorModeActive(), row.monitor);
        EXPECT_FALSE(rig.camera.GrabCameraEvents.IsWritable());

        rig.camera.StartGrabbing();
        rig.camera.StopGrabbing();
        EXPECT_TRUE(rig.camera.IsOpen());
    }
}

TEST_F(DeviceLife, MigrationModeReachesTheTransportLayerOnAttachingAndOpening) {
    device.tlNodeMap = MakeNodeMap(R"(<Boolean Name="MigrationModeEnable"><Value>false</Value></Boolean>)");
    CBooleanParameter enable(device.tlNodeMap.get(), "MigrationModeEnable");
    camera.MigrationModeActive.SetValue(true);
    camera.Attach(&device, Cleanup_None);
    EXPECT_TRUE(enable.GetValue());

    camera.MigrationModeActive.SetValue(false);
    script.Once("device.Open", [&] { EXPECT_FALSE(enable.GetValue()); });
    camera.Open();
}

TEST_F(DeviceLife, AnOpenDeviceThatCannotBeSetUpIsNotAttached) {
    camera.Open();
    camera.DetachDevice();
    script.Take();
    script.Fail("device.GetAccessMode");

    EXPECT_THROWS_WITH(camera.Attach(&device, Cleanup_None), AccessException, "scripted");
    EXPECT_FALSE(camera.IsKovraDeviceAttached());
    EXPECT_EQ(script.Take("On"), "OnAttach");
    EXPECT_EQ(device.Leftovers(), "");
    EXPECT_THAT(TakeLog(), HasSubstr("has failed, name=Fake camera"));
}

TEST_F(DeviceLife, ADeviceThatSaysItIsClosedIsTornDownAllTheSame) {
    const std::function<void(CInstantCamera&)> endings[] = {&CInstantCamera::Close, &CInstantCamera::DetachDevice,
                                                            &CInstantCamera::DestroyDevice};
    for (const auto& end : endings) {
        Rig rig;
        rig.EnableCameraEvents();
        rig.camera.Open();
        rig.device.CloseBehindTheBack();

        end(rig.camera);
        EXPECT_EQ(rig.device.Leftovers(), "");
        CIntegerParameter(rig.device.nodeMap.get(), "EventValue").SetValue(1);
        EXPECT_EQ(rig.script.Count("OnCameraEvent"), 0U);
    }
}

TEST_F(DeviceLife, OwnershipDecidesWhetherAReplacedDeviceIsDestroyed) {
    const struct {
        const char* name;
        ECleanup cleanup;
        std::function<void(std::optional<CInstantCamera>&)> letGo;
        bool isDestroyed;
        const char* calls;
    } cases[] = {
        {"owned, replaced", Cleanup_Destroy, [](auto& c) { c->Attach(nullptr); }, true,
         "OnClose OnClosed OnDestroy OnDestroyed"},
        {"borrowed, replaced", Cleanup_None, [](auto& c) { c->Attach(nullptr); }, false, "OnDetach OnDetached"},
        {"owned, detached", Cleanup_Destroy, [](auto& c) { c->DetachDevice(); }, false, "OnDetach OnDetached"},
        {"borrowed, destroyed", Cleanup_None, [](auto& c) { c->DestroyDevice(); }, true,
         "OnClose OnClosed OnDestroy OnDestroyed"},
        {"owned, camera goes", Cleanup_Destroy, [](auto& c) { c.reset(); }, true,
         "OnClose OnClosed OnDestroy OnDestroyed OnConfigurationDeregistered"},
        {"borrowed, camera goes", Cleanup_None, [](auto& c) { c.reset(); }, false,
         "OnDetach OnDetached OnConfigurationDeregistered"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        IKovraDevice* const emulated = CreateEmulatedCamera();
        const std::weak_ptr<void> life = WatchLifeOf(emulated);
        std::optional<CInstantCamera> holder(std::in_place, emulated, row.cleanup);
        EXPECT_EQ(holder->HasOwnership(), row.cleanup == Cleanup_Destroy);
        holder->RegisterConfiguration(&configuration, RegistrationMode_Append, Cleanup_None);
        holder->Open();
        script.Take();

        row.letGo(holder);
        EXPECT_EQ(script.Take(), row.calls);
        EXPECT_FALSE(holder && holder->HasOwnership());
        ASSERT_EQ(life.expired(), row.isDestroyed);
        if (!row.isDestroyed) {
            CTlFactory::GetInstance().DestroyDevice(emulated);
        }
    }
}

TEST_F(DeviceLife, AttachingTheOwnedDeviceAgainKeepsItAlive) {
    IKovraDevice* const emulated = CreateEmulatedCamera();
    const std::weak_ptr<void> life = WatchLifeOf(emulated);
    camera.Attach(emulated);
    camera.Open();
    script.Take();

    camera.Attach(emulated);
    ASSERT_FALSE(life.expired());
    EXPECT_EQ(script.Take(), "OnDetach OnDetached OnAttach OnAttached");
    CGrabResultPtr result;
    EXPECT_TRUE(camera.GrabOne(kPatienceMs, result));

    camera.Attach(nullptr);
    EXPECT_TRUE(life.expired());
}

TEST_F(DeviceLife, ACameraThatIsBeingDestroyedTakesNoNewDeviceAndDestroysOneHandedOver) {
    IKovraDevice* const handedOver = CreateEmulatedCamera(1);
    const std::weak_ptr<void> life = WatchLifeOf(handedOver);
    {
        CInstantCamera dying(CreateEmulatedCamera());
        dying.RegisterConfiguration(&configuration, RegistrationMode_Append, Cleanup_None);
        script.Once("OnDestroyed", [&] {
            dying.Attach(&device, Cleanup_None);
            dying.Attach(handedOver, Cleanup_Destroy);
        });
    }
    EXPECT_EQ(script.Take(), "OnConfigurationRegistered OnDestroy OnDestroyed OnConfigurationDeregistered");
    EXPECT_THAT(TakeLog(), HasSubstr("during destruction of CInstantCamera, name=Fake camera"));
    EXPECT_TRUE(life.expired());
}

TEST_F(DeviceLife, ADerivedCameraIsAskedButCannotKeepItsDeviceOpen) {
    struct Stubborn : CInstantCamera {
        void StopGrabbing() override { Throw(Fault::Standard); }
        void Close() override { Throw(Fault::Unknown); }
    } stubborn;
    stubborn.Attach(camera.DetachDevice(), Cleanup_None);
    stubborn.Open();
    stubborn.StartGrabbing();

    stubborn.DestroyDevice();
    EXPECT_FALSE(device.IsOpen());
    EXPECT_EQ(device.Leftovers(), "");
    EXPECT_THAT(TakeLog(), AllOf(HasSubstr("Unknown exception caught while calling Close."),
                                 HasSubstr("Exception caught while calling StopGrabbing, msg='scripted'")));
}

TEST_F(DeviceLife, TheExternalLockIsHeldForOperationsAndReleasedOnEveryWayOut) {
    camera.GetExtensionInterface().SetExternalLock(&lock);
    const auto depth = [&] { return script.Count("lock.Lock") - script.Count("lock.Unlock"); };
    for (const char* call : {"device.Open", "OnGrabStart", "AcquisitionStop", "OnClosed"}) {
        script.Once(call, [&, call] { EXPECT_GT(depth(), 0U) << call; });
    }
    script.Once("OnImageGrabbed", [&] { EXPECT_EQ(depth(), 0U); });

    camera.StartGrabbing();
    EXPECT_THROW(camera.StartGrabbing(), RuntimeException);
    Grab();
    camera.StopGrabbing();
    EXPECT_EQ(depth(), 0U);

    camera.GetExtensionInterface().SetExternalLock(nullptr);
    script.Take();
    camera.Open();
    EXPECT_EQ(script.Take("lock."), "");
}

TEST_F(DeviceLife, TheLogTellsACamerasLifeInOrderUnderItsNumber) {
    char prefix[40];
    TakeLog();
    {
        Rig rig;
        const auto address = reinterpret_cast<uintptr_t>(&rig.camera);
        std::snprintf(prefix, sizeof(prefix), "[Camera=%zx] ", (address >> 15) ^ (address * 13));
        rig.device.stream.RunFreely();
        CGrabResultPtr result;
        rig.camera.GrabOne(kPatienceMs, result);
    }
    const std::string log = TakeLog();
    size_t position = 0;
    for (const char* line : {
             "--> Creating CInstantCamera [_sol_=Camera]",
             "--> Attach [kovraDev=",
             "OnAttached",
             "--> GrabOne [Timeout=30000]",
             "--> StartGrabbing [maxImages=1][strategy=0][useGrabLoopThread=0][allowMaxImagesZero=0]",
             "--> Open",
             "Start grabbing with [strategy=0] [buffers=1], [queued=50], [results=1], [chunks=0], [chunknm=1], ",
             "<-- StartGrabbing",
             "Grab engine thread joined",
             "<-- Close",
             "<-- StopGrabbing",
             "<-- GrabOne returns [1]",
             "--> Destroying CInstantCamera",
             "<-- DetachDevice returns [kovraDev=",
             "Device removal forwarding thread joined",
             "Clearing configuration event handler registry.",
             "<-- Destroyed CInstantCamera [_eol_=Camera]",
         }) {
        position = log.find(prefix + std::string(line), position);
        ASSERT_NE(position, std::string::npos) << line << " is missing or misplaced in\n" << log;
    }
}

using Removal = RigTest;

TEST_F(Removal, IsToldOnAnotherThreadAndLastsUntilTheDeviceGoes) {
    camera.Open();
    EXPECT_FALSE(camera.IsCameraDeviceRemoved());
    script.Once("OnCameraDeviceRemoved",
                [id = std::this_thread::get_id()] { EXPECT_NE(std::this_thread::get_id(), id); });

    device.Unplug();
    EXPECT_TRUE(camera.IsCameraDeviceRemoved());
    ASSERT_TRUE(script.WaitFor("OnCameraDeviceRemoved"));
    camera.Close();
    const char* const removed = "The camera device has been physically removed.";
    EXPECT_THROWS_WITH(camera.Open(), RuntimeException, removed);
    EXPECT_THROWS_WITH(camera.GetNodeMap(), RuntimeException, removed);
    EXPECT_THROWS_WITH(camera.StartGrabbing(), RuntimeException, removed);

    camera.Attach(&device, Cleanup_None);
    EXPECT_FALSE(camera.IsCameraDeviceRemoved());
    camera.Open();
    device.Unplug();
    EXPECT_TRUE(script.WaitFor("OnCameraDeviceRemoved", 2));
}

TEST_F(Removal, IsNotToldAboutASoundDeviceThatWasAttachedMeanwhile) {
    camera.GetExtensionInterface().SetExternalLock(&lock);
    camera.Open();
    lock.Lock();
    const size_t locks = script.Count("lock.Lock");
    device.Unplug();
    EXPECT_TRUE(script.WaitFor("lock.Lock", locks + 1));
    camera.Attach(CreateEmulatedCamera());
    lock.Unlock();

    ASSERT_TRUE(script.WaitFor("lock.Unlock", script.Count("lock.Lock")));
    EXPECT_EQ(script.Count("OnCameraDeviceRemoved"), 0U);
}

TEST_F(Removal, ADeviceThatCannotReportItGetsNoThread) {
    device.reportsRemoval = false;
    {
        CInstantCamera other(camera.DetachDevice(), Cleanup_None);
        other.Open();
    }
    EXPECT_EQ(script.Count("device.DeregisterRemovalCallback"), 0U);
    EXPECT_THAT(TakeLog(), Not(HasSubstr("forwarding thread")));
}

}  // namespace
}  // namespace Kovra::Test
