/*
 * Drives a CInstantCamera against scripted fake devices and emulated cameras and pins down what
 * happens, and in which order, as a device is opened, attached, let go of or physically removed. A
 * typical test hooks a step through the call script, runs the camera, and compares the recorded
 * calls and events as one string. Take() reads the record and empties it, so its calls divide a
 * test into phases and their order matters. Many table-driven tests build a fresh Rig for each
 * row, so that no row inherits settings or hooks. The removal tests add a second thread, which
 * forwards the removal, and hold it at a lock to make its timing against the client predictable.
 */
#include <condition_variable>
#include <cstdio>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string_view>
#include <thread>
#include <utility>

#include <kovra/CommandParameter.h>

#include "camera/Rig.h"
#include "support/EmulatedCamera.h"
#include "support/RecursiveLock.h"

namespace Kovra::Test {
namespace {

using DeviceLife = RigTest;

TEST_F(DeviceLife, HandlersBracketEachStepAndRepeatsDoNothing) {
    camera.Open();
    camera.Open();
    EXPECT_TRUE(camera.IsOpen());
    // The string covers both calls to Open. Had the second one reached the handlers or the device,
    // the steps would appear twice.
    EXPECT_EQ(script.Take(), "OnOpen device.Open device.RegisterRemovalCallback device.CreateEventAdapter OnOpened");

    camera.Close();
    camera.Close();
    EXPECT_FALSE(camera.IsOpen());
    // Closing undoes the opening in reverse: the event adapter, created last, goes first, and the
    // device closes after its removal callback is deregistered.
    EXPECT_EQ(script.Take(),
              "OnClose device.DestroyEventAdapter device.DeregisterRemovalCallback device.Close OnClosed");

    // The device attached here is the one the camera already has, so the camera lets go of it
    // first. It is closed, hence no device calls between the events.
    camera.Attach(&device, Cleanup_None);
    EXPECT_EQ(script.Take(), "OnDetach OnDetached OnAttach OnAttached");

    camera.Attach(nullptr);
    // The first null attach finds a device to let go of. This one and the three calls after it
    // find none and stay silent, so the record below holds a single detach pair.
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
    // Discards what opening and starting recorded, so that the next Take sees the detaching alone.
    script.Take();

    EXPECT_EQ(camera.DetachDevice(), &device);
    // The argument selects the entries that begin with "On", leaving out device calls. OnClose is
    // absent because detaching hands the device over open.
    EXPECT_EQ(script.Take("On"), "OnGrabStop OnGrabStopped OnDetach OnDetached");
    EXPECT_TRUE(device.IsOpen());
    EXPECT_EQ(device.Leftovers(), "");
    EXPECT_FALSE(camera.IsKovraDeviceAttached());
    // The setting is locked while an open device is attached and must become writable again once
    // the device has gone.
    EXPECT_TRUE(camera.GrabCameraEvents.IsWritable());
}

// The grab starts inside a device call made late in the teardown, after the point at which a
// running grab would have been stopped. The camera therefore has to end a grab that did not exist
// when the teardown began. Four endings times two hooked calls make eight runs.
TEST_F(DeviceLife, AGrabStartedWhileTheDeviceIsLetGoOfOrClosedEndsBeforeItGoes) {
    enum class Ending { Detach, Destroy, Close, CloseOneClosedBehindTheBack };
    const std::pair<Ending, const char*> endings[] = {{Ending::Detach, "DetachDevice"},
                                                      {Ending::Destroy, "DestroyDevice"},
                                                      {Ending::Close, "Close"},
                                                      {Ending::CloseOneClosedBehindTheBack, "Close a closed device"}};
    for (const auto& [ending, name] : endings) {
        for (const char* call : {"device.DestroyEventAdapter", "device.DeregisterRemovalCallback"}) {
            SCOPED_TRACE(std::string(name) + " " + call);
            Rig rig;
            rig.EnableCameraEvents();
            rig.camera.Open();
            if (ending == Ending::CloseOneClosedBehindTheBack) {
                // From here the device reports itself closed although the camera opened it, so the
                // camera cannot go by the device's own word when it closes.
                rig.device.CloseBehindTheBack();
            }
            rig.script.Once(call, [&] { rig.camera.StartGrabbing(); });

            if (ending == Ending::Detach) {
                EXPECT_EQ(rig.camera.DetachDevice(), &rig.device);
                // The grab did not open the device, so its end leaves it as the client had it.
                EXPECT_TRUE(rig.device.IsOpen());
                EXPECT_EQ(rig.script.Count("OnClose"), 0U);
            } else if (ending == Ending::Destroy) {
                rig.camera.DestroyDevice();
                EXPECT_FALSE(rig.camera.IsKovraDeviceAttached());
                EXPECT_EQ(rig.script.Count("OnDestroyed"), 1U);
            } else {
                rig.camera.Close();
                EXPECT_FALSE(rig.camera.IsOpen());
            }
            // Comparing the counts accepts a grab that was refused (0 and 0) as well as one that
            // ran to its end (1 and 1). A start without its stop is what fails.
            EXPECT_EQ(rig.script.Count("OnGrabStopped"), rig.script.Count("OnGrabStarted"));
            EXPECT_FALSE(rig.camera.IsGrabbing());
            // A timeout of 0 polls without blocking, so the object must already be signalled when
            // the ending call returns.
            EXPECT_TRUE(rig.camera.GetGrabStopWaitObject().Wait(0));
            EXPECT_EQ(rig.device.Leftovers(), "");
        }
    }
}

TEST_F(DeviceLife, AGrabStartedWhileAFailedOpenIsUndoneEndsBeforeTheDeviceCloses) {
    EnableCameraEvents();
    // The adapter is created after the removal callback is registered. Failing here thus leaves a
    // callback to deregister, and the hook below runs in that undoing.
    script.Fail("device.CreateEventAdapter");
    script.Once("device.DeregisterRemovalCallback", [&] { camera.StartGrabbing(); });

    EXPECT_THROWS_WITH(camera.Open(), AccessException, "scripted");
    EXPECT_EQ(script.Count("OnGrabStopped"), script.Count("OnGrabStarted"));
    EXPECT_FALSE(camera.IsGrabbing());
    EXPECT_TRUE(camera.GetGrabStopWaitObject().Wait(0));
    EXPECT_FALSE(device.IsOpen());
    EXPECT_EQ(device.Leftovers(), "");
}

TEST_F(DeviceLife, AccessModesFollowTheSettingsAndTheSettingsAnOpenDevice) {
    // Monitor mode drops Control and camera events add Event, independently of each other; Stream
    // is in each row. With both on, {true, true}, the result is Stream and Event without Control.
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
        // Both settings have to be made before Open, since an open device locks them.
        rig.camera.GrabCameraEvents.SetValue(row.events);
        rig.camera.MonitorModeActive.SetValue(row.monitor);
        rig.camera.Open();
        EXPECT_EQ(rig.device.GetAccessMode(), row.modes);
        EXPECT_FALSE(rig.camera.MonitorModeActive.IsWritable());

        // Detaching leaves the device open with its access modes, which the attach below has to
        // read back.
        rig.camera.DetachDevice();
        // Setting the opposite values makes the later checks meaningful: row {true, false} is
        // turned into {false, true} here, and only the device's modes can bring back true and
        // false.
        rig.camera.GrabCameraEvents.SetValue(!row.events);
        rig.camera.MonitorModeActive.SetValue(!row.monitor);
        rig.script.Take();
        rig.camera.Attach(&rig.device, Cleanup_None);
        // There is no device.Open, because the device is open already. The set-up that Open would
        // otherwise do happens within attaching instead.
        EXPECT_EQ(rig.script.Take(), "OnAttach device.RegisterRemovalCallback device.CreateEventAdapter OnAttached");
        EXPECT_EQ(rig.camera.GrabCameraEvents(), row.events);
        EXPECT_EQ(rig.camera.MonitorModeActive(), row.monitor);
        EXPECT_FALSE(rig.camera.GrabCameraEvents.IsWritable());

        rig.camera.StartGrabbing();
        rig.camera.StopGrabbing();
        // A grab closes a device at its end only if it opened it, and this one found it open.
        EXPECT_TRUE(rig.camera.IsOpen());
    }
}

TEST_F(DeviceLife, MigrationModeReachesTheTransportLayerOnAttachingAndOpening) {
    // The node starts as false, so the true read after attaching must have been written by the
    // camera.
    device.tlNodeMap = MakeNodeMap(R"(<Boolean Name="MigrationModeEnable"><Value>false</Value></Boolean>)");
    CBooleanParameter enable(device.tlNodeMap.get(), "MigrationModeEnable");
    camera.MigrationModeActive.SetValue(true);
    camera.Attach(&device, Cleanup_None);
    EXPECT_TRUE(enable.GetValue());

    camera.MigrationModeActive.SetValue(false);
    // Checking inside device.Open shows the order: the node still holds true from the attach, so
    // false must be written before the device opens. A check after Open could not tell.
    script.Once("device.Open", [&] { EXPECT_FALSE(enable.GetValue()); });
    camera.Open();
}

TEST_F(DeviceLife, AnOpenDeviceThatCannotBeSetUpIsNotAttached) {
    camera.Open();
    camera.DetachDevice();
    script.Take();
    // Attaching an open device reads its access modes, so this makes the set-up fail after
    // OnAttach has been told and before OnAttached.
    script.Fail("device.GetAccessMode");

    EXPECT_THROWS_WITH(camera.Attach(&device, Cleanup_None), AccessException, "scripted");
    EXPECT_FALSE(camera.IsKovraDeviceAttached());
    EXPECT_EQ(script.Take("On"), "OnAttach");
    EXPECT_EQ(device.Leftovers(), "");
    EXPECT_THAT(TakeLog(), HasSubstr("has failed, name=Fake camera"));
}

// The hooked calls come before the access mode is read, so the nested grab is already running when
// the set-up fails. Attach must stop it before throwing, and the expected events show the complete
// grab without an OnAttached.
TEST_F(DeviceLife, AGrabStartedWhileAnOpenDeviceIsSetUpEndsWhenTheSetUpFails) {
    for (const char* call : {"device.RegisterRemovalCallback", "device.CreateEventAdapter"}) {
        SCOPED_TRACE(call);
        Rig rig;
        rig.camera.Open();
        rig.camera.DetachDevice();
        rig.script.Take();
        rig.script.Once(call, [&] { rig.camera.StartGrabbing(); });
        rig.script.Fail("device.GetAccessMode");

        EXPECT_THROWS_WITH(rig.camera.Attach(&rig.device, Cleanup_None), AccessException, "scripted");
        EXPECT_EQ(rig.script.Take("On"), "OnAttach OnGrabStart OnGrabStarted OnGrabStop OnGrabStopped");
        EXPECT_FALSE(rig.camera.IsKovraDeviceAttached());
        EXPECT_TRUE(rig.camera.GetGrabStopWaitObject().Wait(0));
        // The caller keeps the device as it handed it over.
        EXPECT_TRUE(rig.device.IsOpen());
        EXPECT_EQ(rig.device.Leftovers(), "");
    }
    // The log is read once, after both runs, as it gathers the messages of both rigs.
    EXPECT_THAT(TakeLog(), HasSubstr("has failed, name=Fake camera"));
}

TEST_F(DeviceLife, ADeviceThatSaysItIsClosedIsTornDownAllTheSame) {
    // A std::function returning void discards the result of the call, which lets DetachDevice,
    // which returns the device, share the table with the others.
    const std::function<void(CInstantCamera&)> endings[] = {&CInstantCamera::Close, &CInstantCamera::DetachDevice,
                                                            &CInstantCamera::DestroyDevice};
    for (const auto& end : endings) {
        Rig rig;
        rig.EnableCameraEvents();
        rig.camera.Open();
        rig.device.CloseBehindTheBack();

        end(rig.camera);
        EXPECT_EQ(rig.device.Leftovers(), "");
        // Writing the node would raise a camera event if the camera still listened to it, so a
        // count of 0 shows that its registration on the node map has gone too.
        CIntegerParameter(rig.device.nodeMap.get(), "EventValue").SetValue(1);
        EXPECT_EQ(rig.script.Count("OnCameraEvent"), 0U);
    }
}

// Ownership counts when a device is replaced or the camera goes. Explicit calls override it:
// DestroyDevice destroys a borrowed device, and DetachDevice spares an owned one because it passes
// to the caller.
TEST_F(DeviceLife, OwnershipDecidesWhetherAReplacedDeviceIsDestroyed) {
    const struct {
        const char* name;
        ECleanup cleanup;
        // Takes the optional rather than the camera, so that a row can end the camera itself with
        // reset().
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
        // Expires when the device is destroyed, which tells its fate without touching a pointer
        // that may be dangling.
        const std::weak_ptr<void> life = WatchLifeOf(emulated);
        std::optional<CInstantCamera> holder(std::in_place, emulated, row.cleanup);
        EXPECT_EQ(holder->HasOwnership(), row.cleanup == Cleanup_Destroy);
        holder->RegisterConfiguration(&configuration, RegistrationMode_Append, Cleanup_None);
        holder->Open();
        script.Take();

        row.letGo(holder);
        EXPECT_EQ(script.Take(), row.calls);
        // The camera may be gone after reset(), so the holder is tested before it is asked.
        EXPECT_FALSE(holder && holder->HasOwnership());
        // This has to be an ASSERT: if the device's fate is not the expected one, the clean-up
        // below could destroy it a second time.
        ASSERT_EQ(life.expired(), row.isDestroyed);
        // A device that survived belongs to the test now and has to go back to the factory.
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

    // The camera replaces an owned device by the same pointer. Destroying the old one as usual
    // would leave the camera attached to a dead object, so it is detached instead, and OnDestroy
    // must not be heard.
    camera.Attach(emulated);
    ASSERT_FALSE(life.expired());
    EXPECT_EQ(script.Take(), "OnDetach OnDetached OnAttach OnAttached");
    CGrabResultPtr result;
    EXPECT_TRUE(camera.GrabOne(kPatienceMs, result));

    // The device is destroyed now, which shows that ownership outlasted the second attach.
    camera.Attach(nullptr);
    EXPECT_TRUE(life.expired());
}

TEST_F(DeviceLife, ACameraThatIsBeingDestroyedTakesNoNewDeviceAndDestroysOneHandedOver) {
    IKovraDevice* const handedOver = CreateEmulatedCamera(1);
    const std::weak_ptr<void> life = WatchLifeOf(handedOver);
    {
        CInstantCamera dying(CreateEmulatedCamera());
        dying.RegisterConfiguration(&configuration, RegistrationMode_Append, Cleanup_None);
        // The hook runs inside the destructor of dying, which destroys its own device at the end
        // of this block. Neither attach may take effect, but the second hands over ownership, so
        // the refused device must be destroyed or it would leak.
        script.Once("OnDestroyed", [&] {
            dying.Attach(&device, Cleanup_None);
            dying.Attach(handedOver, Cleanup_Destroy);
        });
    }
    // No OnAttach appears, so both devices were turned away before any handler heard of them.
    EXPECT_EQ(script.Take(), "OnConfigurationRegistered OnDestroy OnDestroyed OnConfigurationDeregistered");
    EXPECT_THAT(TakeLog(), HasSubstr("during destruction of CInstantCamera, name=Fake camera"));
    EXPECT_TRUE(life.expired());
}

// A handler attaches a device while another is being attached. The outer call wins by letting go
// of the nested device, but gives up with an exception if a handler puts yet another one in its
// place.
TEST_F(DeviceLife, ADeviceThatAnOnAttachHandlerAttachesGoesWithItsEventsOrMakesAttachingFail) {
    for (const bool keepsAttaching : {false, true}) {
        SCOPED_TRACE(keepsAttaching ? "another from its OnDestroy" : "one");
        CInstantCamera attaching;
        attaching.RegisterConfiguration(&configuration, RegistrationMode_Append, Cleanup_None);
        IKovraDevice* const attached = CreateEmulatedCamera();
        const std::weak_ptr<void> life = WatchLifeOf(attached);
        // Drops the registration event, and in the second run also what the previous camera told
        // while it was being destroyed.
        script.Take();
        script.Once("OnAttach", [&] { attaching.Attach(CreateEmulatedCamera(1)); });
        if (keepsAttaching) {
            script.Once("OnDestroy", [&] { attaching.Attach(CreateEmulatedCamera(1)); });
            EXPECT_THROWS_WITH(attaching.Attach(attached), RuntimeException, "kept attaching other devices");
            // A failed Attach takes no ownership, so the caller still has the device and must
            // destroy it.
            EXPECT_FALSE(life.expired());
            CTlFactory::GetInstance().DestroyDevice(attached);
        } else {
            attaching.Attach(attached);
            EXPECT_EQ(attaching.GetDeviceInfo().GetSerialNumber(), "0");
        }
        // In the simple case the first OnAttach belongs to the outer call, the next pair to the
        // nested device 1, the destroy pair to its removal, and the last OnAttached to the outer
        // device 0. In the other case a further attach pair follows the destroy pair and the outer
        // device is never reported attached.
        EXPECT_EQ(script.Take("On"), keepsAttaching ? "OnAttach OnAttach OnAttached OnDestroy OnDestroyed OnAttach "
                                                      "OnAttached"
                                                    : "OnAttach OnAttach OnAttached OnDestroy OnDestroyed OnAttached");
    }
}

TEST_F(DeviceLife, AnOpenDeviceThatAHandlerAttachesWhileAGrabOpensTheOneBeforeIsNotClosedByItsOwnGrab) {
    FakeDevice other(script);
    AccessModeSet modes = DeviceAccessMode_Stream;
    modes.set(DeviceAccessMode_Control);
    other.Open(modes);
    // StartGrabbing opens the closed device by itself, and the hook swaps in another one at that
    // moment. The device it opened is then no longer the attached one, so it throws.
    script.Once("OnOpened", [&] { camera.Attach(&other, Cleanup_None); });
    EXPECT_THROWS_WITH(camera.StartGrabbing(), RuntimeException, "attached another device meanwhile");

    // The other device was open before this grab, so stopping must leave it open. What the failed
    // start remembered about opening its own device must not carry over.
    camera.StartGrabbing();
    camera.StopGrabbing();
    EXPECT_TRUE(other.IsOpen());
    EXPECT_EQ(camera.DetachDevice(), &other);
}

TEST_F(DeviceLife, AFailureOfALaterHandlerEndsTheStepEvenWhenAnEventNestedInItsEventToldIt) {
    /// Fails the first opening that it hears of.
    struct Refuser final : ConfigurationRecorder {
        using ConfigurationRecorder::ConfigurationRecorder;
        void OnOpened(CInstantCamera&) override {
            Note("OnOpened");
            // std::exchange returns the old flag while setting it: the first call sees false and
            // throws, later ones see true and pass. The event is noted beforehand, so a refused
            // one is recorded as well.
            if (!std::exchange(hasRefused, true)) {
                GENICAM_THROW(RuntimeException, "refused");
            }
        }
        bool hasRefused = false;
    };
    CallScript heard;
    Refuser later(heard);
    camera.RegisterConfiguration(&later, RegistrationMode_Append, Cleanup_None);
    heard.Take();
    // The fixture's handler is registered first and closes the camera before the later handler has
    // heard OnOpened. The nested close has to deliver that pending event first, so the refusal is
    // thrown inside Close.
    script.Once("OnOpened", [&] { camera.Close(); });

    // The refusal must nevertheless come out of Open, the step whose event was refused.
    EXPECT_THROWS_WITH(camera.Open(), RuntimeException, "refused");
    EXPECT_EQ(heard.Take("On"), "OnOpen OnOpened OnClose OnClosed");
    EXPECT_FALSE(device.IsOpen());
    // The hook and the refusal are both used up, so the same camera can be opened normally.
    camera.Open();
    EXPECT_TRUE(camera.IsOpen());
    // The handler is a local registered with Cleanup_None, and the fixture's camera outlives it,
    // so it has to be deregistered before it goes out of scope.
    camera.DeregisterConfiguration(&later);
}

TEST_F(DeviceLife, ADerivedCameraIsAskedButCannotKeepItsDeviceOpen) {
    struct Stubborn : CInstantCamera {
        void StopGrabbing() override { Throw(Fault::Standard); }
        void Close() override { Throw(Fault::Unknown); }
    } stubborn;
    stubborn.Attach(camera.DetachDevice(), Cleanup_None);
    stubborn.Open();
    stubborn.StartGrabbing();

    // DestroyDevice calls the overrides, logs what they throw, and then stops the grab and closes
    // the device regardless.
    stubborn.DestroyDevice();
    EXPECT_FALSE(device.IsOpen());
    EXPECT_EQ(device.Leftovers(), "");
    EXPECT_THAT(TakeLog(), AllOf(HasSubstr("Unknown exception caught while calling Close."),
                                 HasSubstr("Exception caught while calling StopGrabbing, msg='scripted'")));
}

TEST_F(DeviceLife, TheExternalLockIsHeldForOperationsAndReleasedOnEveryWayOut) {
    camera.GetExtensionInterface().SetExternalLock(&lock);
    // The difference between locks and unlocks is the nesting depth: above 0 the camera holds the
    // lock at that moment, and 0 at the end means that each Lock was matched.
    const auto depth = [&] { return script.Count("lock.Lock") - script.Count("lock.Unlock"); };
    for (const char* call : {"device.Open", "OnGrabStart", "AcquisitionStop", "OnClosed"}) {
        // The name is captured by copy because the hook runs after the loop variable has gone.
        script.Once(call, [&, call] { EXPECT_GT(depth(), 0U) << call; });
    }
    // Images are told with the lock free, in contrast to the events checked above.
    script.Once("OnImageGrabbed", [&] { EXPECT_EQ(depth(), 0U); });

    camera.StartGrabbing();
    // A second start is refused by an exception, and that way out must release the lock too; the
    // depth check at the end would show one left behind.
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
        // Rebuilds the number that the log gives this camera, so that lines of other cameras do
        // not match. For address 0x10000 the shift gives 0x2 and the product 0xd0000, so the
        // prefix is "[Camera=d0002] ".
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
        // Each search starts where the previous line was found, which enforces the order while
        // allowing other lines in between. The ASSERT ends the test at the first missing line, as
        // npos would make the following searches fail as well.
        position = log.find(prefix + std::string(line), position);
        ASSERT_NE(position, std::string::npos) << line << " is missing or misplaced in\n" << log;
    }
}

using Removal = RigTest;

TEST_F(Removal, IsToldOnAnotherThreadAndLastsUntilTheDeviceGoes) {
    camera.Open();
    EXPECT_FALSE(camera.IsCameraDeviceRemoved());
    // The id is taken here, on the test's thread, and compared on the thread that tells the event.
    script.Once("OnCameraDeviceRemoved",
                [id = std::this_thread::get_id()] { EXPECT_NE(std::this_thread::get_id(), id); });

    device.Unplug();
    // The state is visible at once, before the event has been waited for.
    EXPECT_TRUE(camera.IsCameraDeviceRemoved());
    ASSERT_TRUE(script.WaitFor("OnCameraDeviceRemoved"));
    camera.Close();
    const char* const removed = "The camera device has been physically removed.";
    // Closing does not clear the removal; attaching does, even with the same device, as shown
    // further down.
    EXPECT_THROWS_WITH(camera.Open(), RuntimeException, removed);
    EXPECT_THROWS_WITH(camera.GetNodeMap(), RuntimeException, removed);
    EXPECT_THROWS_WITH(camera.StartGrabbing(), RuntimeException, removed);

    camera.Attach(&device, Cleanup_None);
    EXPECT_FALSE(camera.IsCameraDeviceRemoved());
    camera.Open();
    device.Unplug();
    // Waits for the second occurrence, since the first is still in the record.
    EXPECT_TRUE(script.WaitFor("OnCameraDeviceRemoved", 2));
}

/// The camera lock, held by the test while the client acts, which shows who else waits for it.
class Latch final : public RecursiveLock {
public:
    // The thread enters itself before it may block and leaves once it has the lock. The inner
    // mutex is free while it blocks; otherwise nobody could look at who is waiting.
    void Lock() override {
        const auto self = std::this_thread::get_id();
        Change([&] { m_waiting.insert(self); });
        RecursiveLock::Lock();
        Change([&] { m_waiting.erase(self); });
    }
    // The release is counted after the lock is really free, so whoever sees the count can rely on
    // that.
    void Unlock() override {
        RecursiveLock::Unlock();
        Change([&] { ++m_releases[std::this_thread::get_id()]; });
    }

    /// Waits until a thread other than \p known waits for the lock, and answers it.
    std::optional<std::thread::id> WaitForAnotherThan(const std::set<std::thread::id>& known) {
        std::unique_lock lock(m_mutex);
        std::optional<std::thread::id> other;
        // The predicate stores the thread it finds, as the wait itself yields just a bool. On a
        // timeout the optional stays empty.
        m_changed.wait_for(lock, std::chrono::milliseconds(kPatienceMs), [&] {
            for (const std::thread::id waiting : m_waiting) {
                if (known.count(waiting) == 0) {
                    other = waiting;
                }
            }
            return other.has_value();
        });
        return other;
    }

    /// Waits until \p thread has let go of the lock once.
    bool WaitForRelease(std::thread::id thread) {
        std::unique_lock lock(m_mutex);
        // Releases accumulate, so one that happened before this call counts too. A thread not yet
        // seen starts at 0.
        return m_changed.wait_for(lock, std::chrono::milliseconds(kPatienceMs), [&] { return m_releases[thread] > 0; });
    }

private:
    /// Notifies under the mutex, so that a waiter that returns and destroys this finds no notification running.
    template <class Step>
    void Change(Step step) {
        const std::lock_guard lock(m_mutex);
        step();
        m_changed.notify_all();
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::set<std::thread::id> m_waiting;
    std::map<std::thread::id, size_t> m_releases;
};

/// Notes each configuration event with the serial number of the device attached as it is told, "-" for none.
struct DeviceRecorder : ConfigurationListener, CImageEventHandler {
    explicit DeviceRecorder(CallScript& heard) : script(heard) {}

    void Hear(CInstantCamera& camera, const char* event) override {
        // The serial number is read while the event is being told, so "OnDestroyed@-" means that
        // the device had already gone by then. The temporary string behind c_str() lives until the
        // end of the full expression, long enough for the concatenation.
        script.Note(std::string(event) + "@" +
                    (camera.IsKovraDeviceAttached() ? camera.GetDeviceInfo().GetSerialNumber().c_str() : "-"));
    }
    void OnGrabError(CInstantCamera& camera, const char*) override { Hear(camera, "OnGrabError"); }
    /// The thread that tells of images.
    void OnImageGrabbed(CInstantCamera&, const CGrabResultPtr&) override { imageThread = std::this_thread::get_id(); }

    // Atomic because the thread that tells of images writes the id while the test polls it.
    CallScript& script;
    std::atomic<std::thread::id> imageThread;
};

/// A way to let go of a removed device, and what the handlers hear of it.
struct Ending {
    // In some tables this is the event in which the device is unplugged. It then serves as the key
    // of the script hook and must match the event's name exactly.
    const char* name;
    std::function<void(CInstantCamera&)> end;
    const char* heard;
};

TEST_F(Removal, IsToldOnceBeforeTheRemovedDeviceGoesAndNeverOfTheNextOne) {
    // Detaching hands the device to the caller, so the second row has to destroy it itself.
    const Ending endings[] = {
        {"DestroyDevice", &CInstantCamera::DestroyDevice,
         "OnCameraDeviceRemoved@0 OnGrabStop@0 OnGrabStopped@0 OnClose@0 OnClosed@0 OnDestroy@0 OnDestroyed@-"},
        {"DetachDevice", [](CInstantCamera& client) { CTlFactory::GetInstance().DestroyDevice(client.DetachDevice()); },
         "OnCameraDeviceRemoved@0 OnGrabStop@0 OnGrabStopped@0 OnDetach@0 OnDetached@-"},
    };
    for (const EGrabLoop loop : {GrabLoop_Caller, GrabLoop_Camera}) {
        for (const auto& ending : endings) {
            for (const bool attachesAnother : {false, true}) {
                SCOPED_TRACE(std::string(ending.name) + (attachesAnother ? ", then Attach" : "") +
                             (loop == GrabLoop_Camera ? " in the loop" : ""));
                // The script, the recorder and the latch are declared before the camera, so they
                // are destroyed after it. The camera holds pointers to them until then.
                CallScript heard;
                DeviceRecorder recorder(heard);
                Latch latch;
                CInstantCamera unplugged(CreateEmulatedCamera());
                unplugged.GetExtensionInterface().SetExternalLock(&latch);
                unplugged.RegisterConfiguration(&recorder, RegistrationMode_Append, Cleanup_None);
                unplugged.RegisterImageEventHandler(&recorder, RegistrationMode_Append, Cleanup_None);
                unplugged.Open();
                CIntegerParameter(unplugged.GetNodeMap(), "Width").SetValue(16);
                CIntegerParameter(unplugged.GetNodeMap(), "Height").SetValue(8);
                unplugged.StartGrabbing(GrabStrategy_OneByOne, loop);
                // In the caller's loop, images are told when the client retrieves them, so one has
                // to be fetched here. In the camera's own loop they come without that.
                if (loop == GrabLoop_Caller) {
                    CGrabResultPtr result;
                    ASSERT_TRUE(unplugged.RetrieveResult(kPatienceMs, result));
                }
                // The id must be known before the wait below, which excludes it. Otherwise the
                // grab loop waiting at the lock could be taken for the forwarding thread.
                ASSERT_TRUE(Eventually([&] { return recorder.imageThread.load() != std::thread::id(); }));

                // The forwarding thread waits at the lock while the client does at once what the removal asks.
                latch.Lock();
                // Resetting makes the emulated camera report its removal.
                CCommandParameter(unplugged.GetNodeMap(), "DeviceReset").Execute();
                const auto forwarding =
                    latch.WaitForAnotherThan({std::this_thread::get_id(), recorder.imageThread.load()});
                ASSERT_TRUE(forwarding);
                EXPECT_TRUE(unplugged.IsCameraDeviceRemoved());
                // The removal expected below can therefore come only from the ending call on this
                // thread, as the forwarding thread is still blocked.
                heard.Take();
                ending.end(unplugged);
                if (attachesAnother) {
                    unplugged.Attach(CreateEmulatedCamera(1));
                    unplugged.Open();
                }
                latch.Unlock();

                // The forwarding thread has now had its turn at the lock. A second telling, or one
                // about device 1, would be in the record by now.
                ASSERT_TRUE(latch.WaitForRelease(*forwarding));
                // The loop of the stopped grab, which has seen it fail, has nothing to tell either.
                unplugged.GetExtensionInterface().JoinGrabLoopThread();
                EXPECT_EQ(heard.Take(), std::string(ending.heard) +
                                            (attachesAnother ? " OnAttach@- OnAttached@1 OnOpen@1 OnOpened@1" : ""));
                unplugged.DeregisterImageEventHandler(&recorder);
                unplugged.DeregisterConfiguration(&recorder);
            }
        }
    }
}

TEST_F(Removal, ReachesEveryHandlerBeforeTheStepThatAHandlerTakesInIt) {
    const Ending endings[] = {
        {"DestroyDevice", &CInstantCamera::DestroyDevice,
         "OnCameraDeviceRemoved OnClose OnClosed OnDestroy OnDestroyed"},
        {"DetachDevice", &CInstantCamera::DetachDevice, "OnCameraDeviceRemoved OnDetach OnDetached"},
    };
    for (const auto& ending : endings) {
        SCOPED_TRACE(ending.name);
        Rig rig;
        CallScript heard;
        ConfigurationRecorder later(heard);
        rig.camera.RegisterConfiguration(&later, RegistrationMode_Append, Cleanup_None);
        rig.camera.Open();
        rig.script.Take();
        heard.Take();
        // The first handler ends the use of the device inside the removal event, before the later
        // handler has heard of the removal. The later one must still hear it ahead of the close or
        // detach events.
        rig.script.Once("OnCameraDeviceRemoved", [&] { ending.end(rig.camera); });

        rig.device.Unplug();
        const std::string_view told = ending.heard;
        // The events come on the forwarding thread, so the test waits for the last word of the
        // expected string, such as "OnDetached". The later handler hears it after the rig's own,
        // so both records are complete then.
        ASSERT_TRUE(heard.WaitFor(told.substr(told.rfind(' ') + 1)));
        EXPECT_FALSE(rig.camera.IsKovraDeviceAttached());
        EXPECT_EQ(rig.script.Take("On"), ending.heard);
        EXPECT_EQ(heard.Take("On"), ending.heard);
        rig.camera.DeregisterConfiguration(&later);
    }
}

/// Ends the use of \p rig's device as \p ending says, unplugging it in the event that names the ending,
/// and answers the events told. The removal's forwarding thread waits at \p latch meanwhile.
std::string HeardWhenUnpluggedWhileItGoes(Rig& rig, Latch& latch, const Ending& ending) {
    rig.camera.GetExtensionInterface().SetExternalLock(&latch);
    rig.script.Take();
    std::optional<std::thread::id> forwarding;
    // The event is told while the client holds the latch, so the forwarding thread is sure to
    // block. If the event never comes, the optional stays empty and the check below fails.
    rig.script.Once(ending.name, [&] {
        rig.device.Unplug();
        forwarding = latch.WaitForAnotherThan({std::this_thread::get_id()});
    });

    ending.end(rig.camera);
    // Waiting for the release before reading the record lets a second telling by the forwarding
    // thread show up.
    EXPECT_TRUE(forwarding && latch.WaitForRelease(*forwarding));
    return rig.script.Take("On");
}

TEST_F(Removal, ReportedWhileItsDeviceGoesIsToldBeforeItHasGone) {
    // Named after the event in which the device is unplugged.
    const Ending cases[] = {
        {"OnDetach", &CInstantCamera::DetachDevice, "OnDetach OnCameraDeviceRemoved OnDetached"},
        {"OnClose", &CInstantCamera::DestroyDevice, "OnClose OnClosed OnCameraDeviceRemoved OnDestroy OnDestroyed"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        // Declared before the rig so that it outlives the camera that uses it as its lock.
        Latch latch;
        Rig rig;
        rig.camera.Open();
        EXPECT_EQ(HeardWhenUnpluggedWhileItGoes(rig, latch, row), row.heard);
    }
}

TEST_F(Removal, ReportedInAnyStepOfEndingAGrabIsToldOnceAndBeforeTheDeviceHasGone) {
    // The removal is told at a fixed place, whichever step it was reported in: before OnDestroy
    // when destroying, before OnDetached when detaching, and after OnClosed or OnGrabStopped when
    // the device stays attached.
    constexpr char kDestroyed[] =
        "OnGrabStop OnGrabStopped OnClose OnClosed OnCameraDeviceRemoved OnDestroy OnDestroyed";
    constexpr char kDetached[] = "OnGrabStop OnGrabStopped OnDetach OnCameraDeviceRemoved OnDetached";
    constexpr char kClosed[] = "OnGrabStop OnGrabStopped OnClose OnClosed OnCameraDeviceRemoved";
    // Named after the event in which the device is unplugged, while the camera grabs from it.
    const Ending cases[] = {
        {"OnGrabStop", &CInstantCamera::DestroyDevice, kDestroyed},
        {"OnGrabStopped", &CInstantCamera::DestroyDevice, kDestroyed},
        {"OnClose", &CInstantCamera::DestroyDevice, kDestroyed},
        {"OnGrabStop", &CInstantCamera::DetachDevice, kDetached},
        {"OnGrabStopped", &CInstantCamera::DetachDevice, kDetached},
        {"OnDetach", &CInstantCamera::DetachDevice, kDetached},
        {"OnGrabStop", &CInstantCamera::Close, kClosed},
        {"OnGrabStopped", &CInstantCamera::Close, kClosed},
        {"OnClose", &CInstantCamera::Close, kClosed},
        {"OnGrabStop", &CInstantCamera::StopGrabbing, "OnGrabStop OnGrabStopped OnCameraDeviceRemoved"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        Latch latch;
        Rig rig;
        rig.camera.Open();
        rig.camera.StartGrabbing();
        EXPECT_EQ(HeardWhenUnpluggedWhileItGoes(rig, latch, row), row.heard);
        // After Close and StopGrabbing the device is still attached and must show as removed;
        // after the other two endings there is none to ask.
        EXPECT_TRUE(rig.camera.IsCameraDeviceRemoved() || !rig.camera.IsKovraDeviceAttached());
        EXPECT_FALSE(rig.camera.IsGrabbing());
        EXPECT_TRUE(rig.camera.GetGrabStopWaitObject().Wait(0));
        // Lets go of the device in the rows that kept it attached and does nothing in the others,
        // so that the check for leftovers applies to all rows alike.
        rig.camera.DestroyDevice();
        EXPECT_EQ(rig.device.Leftovers(), "");
    }
}

TEST_F(Removal, ADeviceThatCannotReportItGetsNoThread) {
    device.reportsRemoval = false;
    {
        CInstantCamera other(camera.DetachDevice(), Cleanup_None);
        other.Open();
    }
    // Without removal reports no callback is registered, so there is none to deregister when the
    // camera goes at the end of the block.
    EXPECT_EQ(script.Count("device.DeregisterRemovalCallback"), 0U);
    EXPECT_THAT(TakeLog(), Not(HasSubstr("forwarding thread")));
}

}  // namespace
}  // namespace Kovra::Test
