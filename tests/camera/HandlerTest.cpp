/*
 * Tests how a camera registers, calls, replaces and deletes its configuration, image and
 * camera-event handlers. The first half is a typed suite: small adapter structs give the three
 * registries one set of calls, and each case runs once per registry, comparing what the handlers
 * heard in a short common notation. The later cases cover exceptions, caller-kept counters, locks,
 * and handlers that end the grab or the device's use. The handlers note their calls in a shared
 * script, which can also make a chosen call run an action or fail, so that a case can act on the
 * camera from inside an event.
 */
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <sstream>

#include "camera/Rig.h"
#include "support/BlockedThread.h"

namespace Kovra::Test {
namespace {

// The three registries behind one face.

struct Configurations {
    using Handler = ConfigurationRecorder;
    // Completed by Registry::Call with "Registered" or "Deregistered", so it must be the exact
    // stem of the two callbacks' names.
    static constexpr char kName[] = "OnConfiguration";
    // Unlike the other two registries, this one hears its event from the start of the grab and not
    // from an image.
    static constexpr char kEvent[] = "OnGrabStarted";
    // The start of the log entry expected when a registration is refused during a shutdown; the
    // cookie after it varies.
    static constexpr char kBlocked[] = "Configuration registration blocked, cookie=";

    static void Register(CInstantCamera& camera, Handler* handler, ERegistrationMode mode, ECleanup cleanup) {
        camera.RegisterConfiguration(handler, mode, cleanup);
    }
    static bool Deregister(CInstantCamera& camera, Handler* handler) { return camera.DeregisterConfiguration(handler); }
};

struct Images {
    using Handler = ImageRecorder;
    static constexpr char kName[] = "OnImageEventHandler";
    static constexpr char kEvent[] = "OnImageGrabbed";
    static constexpr char kBlocked[] = "Image event handler registration blocked, cookie=";

    static void Register(CInstantCamera& camera, Handler* handler, ERegistrationMode mode, ECleanup cleanup) {
        camera.RegisterImageEventHandler(handler, mode, cleanup);
    }
    static bool Deregister(CInstantCamera& camera, Handler* handler) {
        return camera.DeregisterImageEventHandler(handler);
    }
};

// Handlers are registered for a node here, so both calls must name the same one, or Deregister
// would not find what Register has added.
struct Events {
    using Handler = CameraEventRecorder;
    static constexpr char kName[] = "OnCameraEventHandler";
    static constexpr char kEvent[] = "OnCameraEvent";
    static constexpr char kBlocked[] = "Camera event handler registration blocked, cookie=";

    static void Register(CInstantCamera& camera, Handler* handler, ERegistrationMode mode, ECleanup cleanup) {
        camera.RegisterCameraEventHandler(handler, "EventValue", 0, mode, cleanup);
    }
    static bool Deregister(CInstantCamera& camera, Handler* handler) {
        return camera.DeregisterCameraEventHandler(handler, "EventValue");
    }
};

template <class Kind>
class Registry : public RigTest {
protected:
    using Handler = typename Kind::Handler;

    /// A handler that the camera owns, and whose calls are noted as "a:..." for the name "a".
    Handler* Add(const std::string& name, ERegistrationMode mode = RegistrationMode_Append) {
        // No guard is needed against a throw from Register: a registration whose own event fails
        // still stands, so the camera owns the handler even then.
        auto* const handler = new Handler(script, name + ":");
        Kind::Register(camera, handler, mode, Cleanup_Destroy);
        return handler;
    }

    static std::string Call(const std::string& name, const std::string& what) {
        // For images, "a" and "Event" give "a:OnImageGrabbed", while "a" and "Registered" give
        // "a:OnImageEventHandlerRegistered".
        return name + ":" + (what == "Event" ? Kind::kEvent : Kind::kName + what);
    }

    /// Makes the camera tell Kind::kEvent once.
    void CauseEvent() {
        // One grab serves the three registries: its start is the event for configurations, its
        // image the one for image handlers, and the posted event the one for camera-event
        // handlers. The limit of one image lets the grab end by itself, so a case can call this
        // again.
        camera.GrabCameraEvents.SetValue(true);
        camera.StartGrabbing(1);
        device.events.Post(1);
        Grab();
    }

    /// What the added handlers have heard since the last call, as in "a:Registered a:Event a:Deleted".
    std::string Heard() {
        std::string heard;
        std::istringstream calls(script.Take(":"));
        for (std::string call; calls >> call;) {
            // Only the first character is taken as the name, so handlers in these cases need names
            // of one letter.
            const std::string name = call.substr(0, 1);
            for (const char* what : {"Registered", "Deregistered", "Event", "Deleted"}) {
                // Whole calls are compared, so "Registered" does not match within "Deregistered".
                // The second form catches "a:Deleted", which is noted without the registry's stem.
                // Calls that match neither, such as a configuration's "a:OnOpened", are dropped,
                // which lets the three registries share one expectation.
                if (call == Call(name, what) || call == name + ":" + what) {
                    heard += (heard.empty() ? "" : " ") + name + ":" + what;
                }
            }
        }
        return heard;
    }
};

using Kinds = testing::Types<Configurations, Images, Events>;
// The empty last argument keeps the default names of the types and gives the macro's variadic part
// the argument that strict compilers ask for.
TYPED_TEST_SUITE(Registry, Kinds, );

TYPED_TEST(Registry, TellsInOrderAndReplacesFirstToLast) {
    // The camera does not own this one, so it must be out of the registry before the case returns;
    // the first ReplaceAll below sees to that. The base class depends on the type parameter, hence
    // "this->" on its members.
    typename TypeParam::Handler borrowed(this->script, "b:");
    this->Add("a");
    TypeParam::Register(this->camera, &borrowed, RegistrationMode_Append, Cleanup_None);
    // Appending null adds nothing: the expectation below shows no third handler and no error.
    TypeParam::Register(this->camera, nullptr, RegistrationMode_Append, Cleanup_None);
    this->CauseEvent();
    EXPECT_EQ(this->Heard(), "a:Registered b:Registered a:Event b:Event");

    // The old handlers go in the order of their registration, and an owned one is deleted before
    // the next is told. The borrowed "b" is told but not deleted, and "c" is told only after both
    // are gone.
    this->Add("c", RegistrationMode_ReplaceAll);
    EXPECT_FALSE(TypeParam::Deregister(this->camera, &borrowed));
    EXPECT_FALSE(TypeParam::Deregister(this->camera, nullptr));
    this->CauseEvent();
    EXPECT_EQ(this->Heard(), "a:Deregistered a:Deleted b:Deregistered c:Registered c:Event");

    // Replacing all with null is the way to empty a registry.
    TypeParam::Register(this->camera, nullptr, RegistrationMode_ReplaceAll, Cleanup_None);
    EXPECT_EQ(this->Heard(), "c:Deregistered c:Deleted");
}

TYPED_TEST(Registry, DeletesAHandlerOnlyWithItsLastRegistration) {
    auto* const handler = this->Add("a");
    // Replacing a handler by itself ends its old registration and begins a new one, but must not
    // delete it in between: no "a:Deleted" may show up here.
    TypeParam::Register(this->camera, handler, RegistrationMode_ReplaceAll, Cleanup_Destroy);
    TypeParam::Register(this->camera, handler, RegistrationMode_Append, Cleanup_Destroy);
    this->CauseEvent();
    // Two registrations stand, so the event is heard twice. This call ends just one of them, and
    // the handler lives on with the other.
    EXPECT_TRUE(TypeParam::Deregister(this->camera, handler));
    EXPECT_EQ(this->Heard(), "a:Registered a:Deregistered a:Registered a:Registered a:Event a:Event a:Deregistered");

    TypeParam::Register(this->camera, handler, RegistrationMode_Append, Cleanup_Destroy);
    // Again two registrations stand. Clearing ends both, and the single deletion follows the
    // second "a:Deregistered".
    TypeParam::Register(this->camera, nullptr, RegistrationMode_ReplaceAll, Cleanup_None);
    EXPECT_EQ(this->Heard(), "a:Registered a:Deregistered a:Deregistered a:Deleted");
}

TYPED_TEST(Registry, AHandlerMayDeregisterItselfAndTheNextOneAndOutlivesItsCall) {
    auto* const first = this->Add("a");
    auto* const second = this->Add("b");
    this->Add("c");
    // Throws away the three registrations noted so far.
    this->Heard();
    this->script.Once(this->Call("a", "Event"), [&] {
        EXPECT_TRUE(TypeParam::Deregister(this->camera, first));
        EXPECT_TRUE(TypeParam::Deregister(this->camera, second));
        // "a" has no registration left but is still running this very call, so deleting it now
        // would destroy the object under its own feet.
        EXPECT_EQ(this->script.Count("a:Deleted"), 0U);
    });

    this->CauseEvent();
    // "b" was registered when the event began, yet must not hear it once deregistered, while "c"
    // still must. Substrings are used because the moment of the deletions relative to "c:Event" is
    // left open.
    EXPECT_THAT(this->Heard(), AllOf(HasSubstr("a:Event a:Deregistered b:Deregistered"), HasSubstr("a:Deleted"),
                                     HasSubstr("b:Deleted"), HasSubstr("c:Event"), Not(HasSubstr("b:Event"))));
}

TYPED_TEST(Registry, AHandlerThatIsRegisteredTwiceMayClearTheRegistryAndIsDeletedOnce) {
    auto* const handler = this->Add("a");
    TypeParam::Register(this->camera, handler, RegistrationMode_Append, Cleanup_Destroy);
    this->Heard();
    this->script.Once(this->Call("a", "Event"),
                      [&] { TypeParam::Register(this->camera, nullptr, RegistrationMode_ReplaceAll, Cleanup_None); });

    this->CauseEvent();
    // The second registration goes before its turn comes, so there is one "a:Event" for two
    // registrations, then two ends and one deletion.
    EXPECT_EQ(this->Heard(), "a:Event a:Deregistered a:Deregistered a:Deleted");
}

TYPED_TEST(Registry, AFailingRegistrationEventIsThrownAndAFailingDeregistrationLogged) {
    this->script.Fail(this->Call("a", "Registered"));
    this->script.Fail(this->Call("a", "Deregistered"));
    // The exception reaches the caller, but the registration is not undone: "a" hears the event
    // that follows.
    EXPECT_THROW(this->Add("a"), AccessException);
    this->CauseEvent();
    // The failure in "a:Deregistered" must stop neither the deletion of "a" nor the registration
    // of "b"; it only leaves a log entry.
    this->Add("b", RegistrationMode_ReplaceAll);

    EXPECT_EQ(this->Heard(), "a:Registered a:Event a:Deregistered a:Deleted b:Registered");
    EXPECT_THAT(this->TakeLog(), HasSubstr(std::string("Exception caught while notifying event ") + TypeParam::kName +
                                           "Deregistered, cookie "));
}

// Adds no behaviour; it only makes these calls reachable from the cases.
struct DerivedCamera : CInstantCamera {
    using CInstantCamera::InternalDeregisterConfiguration;
    using CInstantCamera::InternalRegisterConfiguration;
    using CInstantCamera::InternalShutdownEventHandlers;
};

TYPED_TEST(Registry, RefusesHandlersOnlyWhileItShutsDown) {
    // A local, so it is gone before the fixture's script, in which the handlers it still owns note
    // their deletion.
    DerivedCamera derived;
    const auto add = [&](const char* prefix) {
        TypeParam::Register(derived, new typename TypeParam::Handler(this->script, prefix), RegistrationMode_Append,
                            Cleanup_Destroy);
    };
    add("a:");
    this->script.Once(this->Call("a", "Deregistered"), [&] { add("b:"); });
    derived.InternalShutdownEventHandlers();
    add("c:");

    // "b" is refused while "a" is being told of its end, and since the camera was to own it, it is
    // deleted at once without ever being registered. "a" follows when its call is over. The
    // refusal ends with the shutdown, so "c" gets in.
    EXPECT_EQ(this->Heard(), "a:Registered a:Deregistered b:Deleted a:Deleted c:Registered");
    EXPECT_THAT(this->TakeLog(), HasSubstr(TypeParam::kBlocked));
}

TYPED_TEST(Registry, AShutdownNestedInTheEndOfARegistrationKeepsRefusingUntilTheOuterOneEnds) {
    DerivedCamera derived;
    const auto add = [&](const char* prefix) {
        TypeParam::Register(derived, new typename TypeParam::Handler(this->script, prefix), RegistrationMode_Append,
                            Cleanup_Destroy);
    };
    add("a:");
    add("b:");
    // The nested shutdown begins and ends within the outer one. Were the refusal a plain flag that
    // each shutdown clears at its end, "c" would be let in afterwards.
    this->script.Once(this->Call("a", "Deregistered"), [&] { derived.InternalShutdownEventHandlers(); });
    this->script.Once(this->Call("b", "Deregistered"), [&] { add("c:"); });
    derived.InternalShutdownEventHandlers();

    // "b:Deregistered" comes after "a:Deleted", so the outer shutdown ends "b" after the nested
    // one has returned, and "c" must still be refused at that point.
    EXPECT_EQ(this->Heard(), "a:Registered b:Registered a:Deregistered a:Deleted b:Deregistered c:Deleted b:Deleted");
    EXPECT_THAT(this->TakeLog(), HasSubstr(TypeParam::kBlocked));
}

using Handlers = RigTest;

TEST_F(Handlers, AnExceptionSkipsLaterHandlersOnlyWhereItReachesTheCaller) {
    camera.RegisterConfiguration(new ConfigurationRecorder(script, "later:"), RegistrationMode_Append, Cleanup_Destroy);
    script.Take();
    script.Fail("OnOpened");
    // Something other than a known exception type, to reach the log entry for unknown exceptions.
    script.Fail("OnClose", Fault::Unknown);
    EXPECT_THROW(camera.Open(), AccessException);

    // There is no "later:OnOpened", because the first handler's exception went straight to the
    // caller of Open. The failed Open then closes the device, where the exception from OnClose is
    // only logged, so the later handler hears both closing events.
    EXPECT_EQ(script.Take("later:"), "later:OnOpen later:OnClose later:OnClosed");
    EXPECT_THAT(TakeLog(),
                AllOf(HasSubstr("CConfigurationEventHandler::OnOpened handler"), HasSubstr("rethrow=1, msg=scripted"),
                      HasSubstr("Unknown exception caught while notifying event CConfigurationEventHandler::OnClose")));
}

TEST_F(Handlers, ADerivedCameraMayCountRegistrationsItself) {
    DerivedCamera derived;
    int32_t counter = 0;
    derived.InternalRegisterConfiguration(&configuration, RegistrationMode_Append, Cleanup_None, &counter);
    EXPECT_EQ(counter, 1);
    // A registration made with a counter is found by that counter and not by its handler.
    EXPECT_FALSE(derived.DeregisterConfiguration(&configuration));
    // Spoils the count on purpose: the deregistration takes it from 0 to -1, which the camera logs
    // as bad counting but still carries out.
    counter = 0;
    EXPECT_TRUE(derived.InternalDeregisterConfiguration(&counter));
    EXPECT_EQ(counter, -1);
    EXPECT_THAT(TakeLog(), HasSubstr("Bad reference counting detected, cookie="));

    script.Take();
    derived.InternalRegisterConfiguration(&configuration, RegistrationMode_Append, Cleanup_None, nullptr);
    // Without a counter the handler is told nothing, yet an entry remains that null finds; with no
    // such entry the same call returns false.
    EXPECT_TRUE(derived.DeregisterConfiguration(nullptr));
    EXPECT_EQ(script.Take(), "");
    EXPECT_THAT(TakeLog(), HasSubstr("Pointer to reference counter must not be NULL."));
}

TEST_F(Handlers, MayEndTheGrabOrTheDevicesUseFromAnyEvent) {
    // The void signature drops the device that DetachDevice returns, so the four calls fit one
    // table.
    const std::pair<const char*, std::function<void(CInstantCamera&)>> operations[] = {
        {"StopGrabbing", &CInstantCamera::StopGrabbing},
        {"Close", &CInstantCamera::Close},
        {"DetachDevice", &CInstantCamera::DetachDevice},
        {"DestroyDevice", &CInstantCamera::DestroyDevice},
    };
    for (const char* event : {"OnOpen", "OnOpened", "OnGrabStart", "OnGrabStarted", "OnImageGrabbed", "OnGrabStop",
                              "OnGrabStopped", "OnClose", "OnClosed"}) {
        for (const auto& operation : operations) {
            SCOPED_TRACE(std::string(operation.first) + " from " + event);
            Rig rig;
            rig.EnableCameraEvents();
            rig.device.stream.RunFreely();
            rig.script.Once(event, [&] { operation.second(rig.camera); });
            CGrabResultPtr result;
            // Depending on the event, the operation may leave either call without a device or with
            // a closed one; other reasons for a failure are not accepted.
            try {
                rig.camera.StartGrabbing();
                rig.camera.RetrieveResult(kPatienceMs, result);
            } catch (const RuntimeException& e) {
                EXPECT_THAT(e.GetDescription(), testing::AnyOf(HasSubstr("No device"), HasSubstr("closed")));
            }
            // Exactly one of the two must hold: the wait object is signalled or the camera is
            // grabbing.
            EXPECT_NE(rig.camera.GetGrabStopWaitObject().Wait(0), rig.camera.IsGrabbing());
            rig.camera.StopGrabbing();
            rig.camera.Close();
            // Counted only after the grab is surely over. Each grab told as started must be told
            // as stopped once, whether the handler or the lines above ended it.
            EXPECT_EQ(rig.script.Count("OnGrabStop"), rig.script.Count("OnGrabStarted"));
            EXPECT_EQ(rig.script.Count("OnGrabStopped"), rig.script.Count("OnGrabStarted"));
            EXPECT_EQ(rig.device.Leftovers(), "");

            // Some operations have let go of the device. The rig keeps owning it, and the camera
            // must be fit to grab with it again.
            rig.camera.Attach(&rig.device, Cleanup_None);
            EXPECT_TRUE(rig.camera.GrabOne(kPatienceMs, result));
        }
    }
}

TEST_F(Handlers, ImageHandlersChangeUnderTheCameraLockWhileOneThatCallsTheCameraRuns) {
    std::promise<void> entered;
    std::promise<void> cameraLocked;
    // Runs on the grab loop's thread and holds the handler inside its call until the other thread
    // has the lock. Its call to the camera may then have to wait for that lock, so a registration
    // that waited for running handlers would never end.
    script.Once("OnImageGrabbed", [&] {
        entered.set_value();
        cameraLocked.get_future().wait();
        EXPECT_TRUE(camera.IsOpen());
    });
    camera.GetExtensionInterface().SetExternalLock(&lock);
    device.stream.RunFreely();
    camera.Open();
    camera.StartGrabbing(GrabStrategy_OneByOne, GrabLoop_Camera);
    entered.get_future().wait();

    ImageRecorder other(script);
    std::future<void> changes = std::async(std::launch::async, [&] {
        lock.Lock();
        cameraLocked.set_value();
        camera.RegisterImageEventHandler(&other, RegistrationMode_Append, Cleanup_None);
        EXPECT_TRUE(camera.DeregisterImageEventHandler(&other));
        // This also removes the handler that is still in its call.
        camera.RegisterImageEventHandler(&other, RegistrationMode_ReplaceAll, Cleanup_None);
        lock.Unlock();
    });
    ExpectToFinish(changes, "an image handler registration under the camera lock");
    changes.get();
    EXPECT_TRUE(camera.DeregisterImageEventHandler(&other));
    camera.StopGrabbing();
    // The scripted action uses the promises of this case, so the loop's thread has to end before
    // they do.
    camera.GetExtensionInterface().JoinGrabLoopThread();
}

TEST_F(Handlers, ACameraEventHandlerIsDeregisteredWithoutTheCameraLock) {
    EnableCameraEvents();
    camera.Open();
    camera.GetExtensionInterface().SetExternalLock(&lock);
    lock.Lock();
    // On a thread of its own, since the holder of the lock might pass it unhindered.
    std::future<bool> deregistration = std::async(
        std::launch::async, [&] { return camera.DeregisterCameraEventHandler(&cameraEvents, "EventValue"); });
    const bool isDone = deregistration.wait_for(std::chrono::milliseconds(kPatienceMs)) == std::future_status::ready;
    // Released before the checks, so that a deregistration that does wait for the lock fails the
    // case instead of hanging in get().
    lock.Unlock();
    EXPECT_TRUE(isDone);
    EXPECT_TRUE(deregistration.get());
    EXPECT_EQ(script.Count("OnCameraEventHandlerDeregistered"), 1U);
}

TEST_F(Handlers, ADeviceThatAHandlerHasLetGoOfIsNeitherDestroyedNorHandedOutAgain) {
    const struct {
        const char* event;
        std::function<IKovraDevice*(CInstantCamera&)> end;
        // What the handlers hear in all. In the first row the nested detach takes the place of the
        // destruction, so there is no OnDestroyed; in the second the nested call does not announce
        // OnDetach again.
        const char* calls;
    } cases[] = {
        {"OnDestroy",
         [](CInstantCamera& destroying) {
             destroying.DestroyDevice();
             // DestroyDevice hands out nothing, so null stands for it and both rows meet the same
             // check.
             return nullptr;
         },
         "OnDestroy OnDetach OnDetached"},
        {"OnDetach", &CInstantCamera::DetachDevice, "OnDetach OnDetached"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.event);
        Rig rig;
        // The nested call receives the device, so the outer one must come back with null: two
        // callers holding it could both destroy it.
        rig.script.Once(row.event, [&] { EXPECT_EQ(rig.camera.DetachDevice(), &rig.device); });
        EXPECT_EQ(row.end(rig.camera), nullptr);
        EXPECT_EQ(rig.script.Take("On"), row.calls);
        EXPECT_THAT(TakeLog(), Not(HasSubstr("destroying kovraDev")));
    }
}

}  // namespace
}  // namespace Kovra::Test
