// When a deregistered image handler may be deleted: every way to reach a deregistration, with every lock that the
// deregistering thread may hold while the handler runs on another thread and waits for that lock.

#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <thread>
#include <utility>

#include "camera/Rig.h"
#include "camera/SmallCamera.h"
#include "support/BlockedThread.h"

namespace Kovra::Test {
namespace {

// The get passes on an exception that was stored in place of the event.
void Await(const std::shared_future<void>& event, const char* what) {
    ExpectToFinish(event, what);
    event.get();
}

/// What a handler does, seen from outside: it outlives the handler.
struct Watch {
    std::atomic<int> calls = 0;
    std::atomic<bool> isRunning = false;
    std::atomic<std::thread::id> runningOn;
    std::atomic<bool> wasToldOfTheEndWhileRunningElsewhere = false;
    std::atomic<bool> wasDeletedWhileRunning = false;
    std::atomic<bool> wasDeleted = false;
    // Set from inside the first call in the other-thread ways, so that the deregistering thread
    // starts only when it is sure to overlap with the handler.
    std::promise<void> entered;
    std::promise<void> go;
    // Members are initialized in the order of their declaration, so go must stay above mayGo, and
    // finished above hasFinished.
    std::shared_future<void> mayGo = go.get_future().share();
    std::promise<void> finished;
    std::shared_future<void> hasFinished = finished.get_future().share();

    // A handler that deregisters itself is running too, but on the asking thread, and must not
    // count. Call stores the thread before it sets the flag, so a flag seen as true comes with a
    // thread already stored.
    bool IsRunningOnAnotherThread() const { return isRunning && runningOn.load() != std::this_thread::get_id(); }
};

/// Runs \p first in its first call, of an image or of its registration, and does nothing in the others.
struct Watched : CImageEventHandler {
    Watched(Watch& watching, std::function<void()> firstCall, bool firstWhenRegistered = false)
        : watch(watching), first(std::move(firstCall)), isFirstWhenRegistered(firstWhenRegistered) {}
    ~Watched() override {
        watch.wasDeletedWhileRunning = watch.isRunning.load();
        watch.wasDeleted = true;
    }

    void OnImageGrabbed(CInstantCamera&, const CGrabResultPtr&) override {
        // Counts on entry, so a call that is still running is already included. The registration
        // call is not counted.
        Call(++watch.calls == 1 && !isFirstWhenRegistered);
    }
    void OnImageEventHandlerRegistered(CInstantCamera&) override {
        if (isFirstWhenRegistered) {
            Call(true);
        }
    }
    void Call(bool isFirst) {
        watch.runningOn = std::this_thread::get_id();
        watch.isRunning = true;
        if (isFirst) {
            first();
        }
        watch.isRunning = false;
        if (isFirst) {
            // Comes after isRunning is cleared, because the waiting thread may delete the handler
            // as soon as this is set, and nothing of the handler is used afterwards. A promise can
            // be set once, hence only in the first call.
            watch.finished.set_value();
        }
    }
    void OnImageEventHandlerDeregistered(CInstantCamera&) override {
        watch.wasToldOfTheEndWhileRunningElsewhere = watch.IsRunningOnAnotherThread();
    }

    Watch& watch;
    std::function<void()> first;
    const bool isFirstWhenRegistered;
};

/// Where the deregistration comes from. kOtherThreadWhileRegistered ends a registration while another thread tells
/// the handler of its start.
enum class Way {
    kOtherThread,
    kOtherThreadAfterStopGrabbing,
    // The handler is a local object of the deregistering thread and dies when that thread's
    // function returns, so the end of its last call has to be known by then.
    kOtherThreadsStack,
    kOtherThreadWhileRegistered,
    kItself,
    // The handler stops the grab, and the deregistration runs in the OnGrabStop that this causes,
    // deeper in the handler's own call.
    kNestedInIt
};
/// What the deregistering thread holds: a lock that the running handler then waits for.
enum class Held {
    kNothing,
    kOwnNodeMapLock,
    kExternalLock,
    kDeviceNodeMapLock,
    kInConfigurationHandler,
    kInCameraEventHandler,
    kInImageHandlersRegistration
};

bool IsOnOtherThread(Way way) { return way != Way::kItself && way != Way::kNestedInIt; }

/// Runs the deregistration as a handler, from an event that the deregistering thread causes.
struct Vehicle : CConfigurationEventHandler, CCameraEventHandler, CImageEventHandler {
    void OnConfigurationRegistered(CInstantCamera&) override { RunOnce(onRegistered); }
    void OnImageEventHandlerRegistered(CInstantCamera&) override { RunOnce(onRegistered); }
    void OnGrabStop(CInstantCamera&) override { RunOnce(onGrabStop); }
    void OnCameraEvent(CInstantCamera&, intptr_t, GenApi::INode*) override { RunOnce(onEvent); }

    std::function<void()> onRegistered;
    std::function<void()> onGrabStop;
    std::function<void()> onEvent;
};

struct Case {
    Way way;
    Held held;
    EGrabLoop loop;
    ECleanup cleanup;
};

class Deregistration : public LoggedTest {
protected:
    // Brings the handler into its first call, has it deregistered in the given way and compares
    // what it did before and after the return. In the other-thread ways the first call blocks
    // until go is set, so the deregistration is certain to overlap with it. In the other two the
    // first call leads to the deregistration itself.
    void Run(const Case& row) {
        // Before the rig, whose camera they outlive.
        Watch watch;
        Vehicle vehicle;
        Rig rig;
        if (row.held == Held::kExternalLock) {
            rig.camera.GetExtensionInterface().SetExternalLock(&rig.lock);
        }
        rig.EnableCameraEvents();
        rig.camera.RegisterCameraEventHandler(&vehicle, "EventValue", 0, RegistrationMode_Append, Cleanup_None);
        rig.camera.RegisterConfiguration(&vehicle, RegistrationMode_Append, Cleanup_None);
        rig.camera.Open();

        // Plain variables although another thread may write them: the checks at the end read them
        // after a future has reported that work as finished.
        bool hasReturned = false;
        int callsAtReturn = 0;
        bool wasRunningAtReturn = false;
        Watched* handler = nullptr;
        std::promise<int> deregistering;
        std::promise<void> returned;
        const auto deregister = [&] {
            // With the device node map's lock, the stop has already been made in elsewhere, before
            // that lock was taken.
            if (row.way == Way::kOtherThreadAfterStopGrabbing && row.held != Held::kDeviceNodeMapLock) {
                rig.camera.StopGrabbing();
            }
            if (IsOnOtherThread(row.way)) {
                deregistering.set_value(GetCurrentThreadIdentifier());
            }
            EXPECT_TRUE(rig.camera.DeregisterImageEventHandler(handler));
            callsAtReturn = watch.calls;
            wasRunningAtReturn = watch.IsRunningOnAnotherThread();
            hasReturned = true;
            if (IsOnOtherThread(row.way)) {
                returned.set_value();
            }
        };
        const std::function<void()> deregisterHolding = [&] { Hold(rig, vehicle, row.held, deregister); };
        // Waits for the lock that the deregistering thread holds, if any.
        const auto waitForTheLock = [&] {
            // This is why a deregistration under a lock must not wait: the handler needs the lock
            // to finish, while the thread that holds it would be waiting for the handler.
            if (row.held == Held::kDeviceNodeMapLock) {
                CIntegerParameter(rig.camera.GetNodeMap(), "PayloadSize").GetValue();
            } else if (row.held != Held::kNothing) {
                rig.camera.IsOpen();
            }
        };
        const auto blockInTheFirstCall = [&] {
            watch.entered.set_value();
            Await(watch.mayGo, "the test's release of the handler");
            waitForTheLock();
        };
        const std::function<void()> first = [&]() -> std::function<void()> {
            switch (row.way) {
                case Way::kItself: return deregisterHolding;
                case Way::kNestedInIt:
                    return [&] {
                        vehicle.onGrabStop = deregisterHolding;
                        rig.camera.StopGrabbing();
                    };
                default: return blockInTheFirstCall;
            }
        }();
        // The deregistering thread of the other-thread ways; it deletes a handler that it owns once it may.
        const auto elsewhere = [&] {
            // Destroyed when this function returns, and so after the wait for a call that is still
            // running.
            std::optional<Watched> onStack;
            if (row.way == Way::kOtherThreadsStack) {
                handler = &onStack.emplace(watch, first);
                rig.camera.RegisterImageEventHandler(handler, RegistrationMode_Append, Cleanup_None);
            }
            Await(watch.entered.get_future().share(), "the first call of the handler");
            // The device node map's lock comes after the camera lock, which stopping takes.
            if (row.way == Way::kOtherThreadAfterStopGrabbing && row.held == Held::kDeviceNodeMapLock) {
                rig.camera.StopGrabbing();
            }
            deregisterHolding();
            // A deregistration that could not wait leaves the waiting to its caller: the running
            // call has to end before the handler is deleted here or dies on the stack. Hold has
            // let go of the lock by now, so the call can get on.
            if (wasRunningAtReturn) {
                EXPECT_NE(row.held, Held::kNothing) << "returned while the handler ran";
                Await(watch.hasFinished, "the end of the handler's call");
            }
            if (row.cleanup == Cleanup_None && !onStack) {
                delete handler;
            }
        };

        std::future<void> registration;
        if (row.way == Way::kOtherThreadWhileRegistered) {
            handler = new Watched(watch, first, true);
            // Registering calls the handler, which blocks in that call in this way, so the
            // registration needs a thread of its own.
            registration = std::async(std::launch::async, [&] {
                rig.camera.RegisterImageEventHandler(handler, RegistrationMode_Append, row.cleanup);
            });
        } else if (row.way != Way::kOtherThreadsStack) {
            handler = new Watched(watch, first);
            rig.camera.RegisterImageEventHandler(handler, RegistrationMode_Append, row.cleanup);
        }
        // A registration that is being told has no image to be told with it.
        if (row.way != Way::kOtherThreadWhileRegistered) {
            rig.device.stream.RunFreely();
        }
        rig.camera.StartGrabbing(GrabStrategy_OneByOne, row.loop);
        std::future<void> retrieval;
        if (row.loop == GrabLoop_Caller) {
            // Takes the place of the camera's loop thread, and ends when the grab has stopped and
            // the retrieval returns false.
            retrieval = std::async(std::launch::async, [&] {
                for (CGrabResultPtr result;
                     rig.camera.RetrieveResult(kPatienceMs, result, TimeoutHandling_ReturnFalse);) {
                }
            });
        }
        if (IsOnOtherThread(row.way)) {
            const std::shared_future<int> deregistrationThread = deregistering.get_future().share();
            std::future<void> deregistration = std::async(std::launch::async, elsewhere);
            ExpectToFinish(deregistrationThread, "the start of the deregistration");
            if (row.held == Held::kNothing) {
                // Released only once the deregistration waits.
                LetBlock(deregistrationThread.get(), deregistration);
                // If go were set earlier, the handler might finish first and the deregistration
                // would have nothing to wait for.
                watch.go.set_value();
                ExpectToFinish(deregistration, "a deregistration");
            } else {
                // One that must not wait returns while the handler is still held in its call.
                ExpectToFinish(returned.get_future(), "a deregistration that must not wait");
                // Comes after the return on purpose: had the deregistration waited for the
                // handler, neither could have gone on, and the line above would report it.
                watch.go.set_value();
                ExpectToFinish(deregistration, "the end of the handler's call");
            }
            deregistration.get();
        } else {
            Await(watch.hasFinished, "the handler's call that deregisters it");
        }
        rig.camera.StopGrabbing();
        // Stopping does not stand in for the join: the loop thread has to be gone before the
        // counts below are final.
        rig.camera.GetExtensionInterface().JoinGrabLoopThread();
        for (std::future<void>* const work : {&retrieval, &registration}) {
            if (work->valid()) {
                ExpectToFinish(*work, "the caller's loop or the registration");
                work->get();
            }
        }

        EXPECT_TRUE(hasReturned);
        // A handler deregistered during its first image has a count of 1 at the return and must
        // still have 1 here. One deregistered during its registration call has seen no image, so
        // both are 0.
        EXPECT_EQ(watch.calls, callsAtReturn) << "a call began after the deregistration had returned";
        if (IsOnOtherThread(row.way)) {
            // The deregistration waits exactly when nothing is held. Being inside another image
            // handler's registration counts as held, although no camera lock goes with it. When it
            // does wait, the handler must also be told of its end after its call is over.
            EXPECT_EQ(wasRunningAtReturn, row.held != Held::kNothing);
            EXPECT_TRUE(row.held != Held::kNothing || !watch.wasToldOfTheEndWhileRunningElsewhere);
        }
        EXPECT_FALSE(watch.wasDeletedWhileRunning);
        // A handler that deregistered itself was still in its call then, so with Cleanup_None it
        // is deleted here, after that call. With Cleanup_Destroy the camera must have deleted it
        // by now, but not during the call.
        if (!IsOnOtherThread(row.way) && row.cleanup == Cleanup_None) {
            delete handler;
        }
        EXPECT_TRUE(watch.wasDeleted);
    }

    /// Runs \p deregister while this thread holds what \p held says.
    static void Hold(Rig& rig, Vehicle& vehicle, Held held, const std::function<void()>& deregister) {
        switch (held) {
            case Held::kNothing: deregister(); break;
            case Held::kOwnNodeMapLock: {
                const GenApi::AutoLock lock(rig.camera.GetInstantCameraNodeMap().GetLock());
                deregister();
                break;
            }
            case Held::kExternalLock:
                rig.lock.Lock();
                deregister();
                rig.lock.Unlock();
                break;
            case Held::kDeviceNodeMapLock: {
                const GenApi::AutoLock lock(rig.camera.GetNodeMap().GetLock());
                deregister();
                break;
            }
            case Held::kInConfigurationHandler:
            case Held::kInImageHandlersRegistration: {
                // Told of its registration: under the camera lock as a configuration handler, under none as an image
                // handler.
                Vehicle announcer;
                // Registering runs deregister inside the call below, so the deregistration is over
                // when that returns, and the local announcer can be taken off again before it is
                // destroyed.
                announcer.onRegistered = deregister;
                if (held == Held::kInConfigurationHandler) {
                    rig.camera.RegisterConfiguration(&announcer, RegistrationMode_Append, Cleanup_None);
                    EXPECT_TRUE(rig.camera.DeregisterConfiguration(&announcer));
                } else {
                    rig.camera.RegisterImageEventHandler(&announcer, RegistrationMode_Append, Cleanup_None);
                    EXPECT_TRUE(rig.camera.DeregisterImageEventHandler(&announcer));
                }
                break;
            }
            case Held::kInCameraEventHandler:
                // The event posted next is delivered on this thread by ProcessCameraEvents, so
                // deregister runs inside the event callback.
                vehicle.onEvent = deregister;
                rig.device.events.Post(1);
                rig.camera.GetExtensionInterface().ProcessCameraEvents();
                break;
        }
    }
};

TEST_F(Deregistration, AHandlerIsNeitherCalledNorRunningOnceItsDeregistrationReturnsUnlessThatCouldNotWait) {
    // Six ways, seven holds, two loops and two cleanups make 168 combinations. The 14 that pair
    // the stack handler with Cleanup_Destroy are skipped, which leaves 154 runs.
    for (const Way way : {Way::kOtherThread, Way::kOtherThreadAfterStopGrabbing, Way::kOtherThreadsStack,
                          Way::kOtherThreadWhileRegistered, Way::kItself, Way::kNestedInIt}) {
        for (const Held held :
             {Held::kNothing, Held::kOwnNodeMapLock, Held::kExternalLock, Held::kDeviceNodeMapLock,
              Held::kInConfigurationHandler, Held::kInCameraEventHandler, Held::kInImageHandlersRegistration}) {
            for (const EGrabLoop loop : {GrabLoop_Camera, GrabLoop_Caller}) {
                for (const ECleanup cleanup : {Cleanup_None, Cleanup_Destroy}) {
                    // The camera would delete an object that lives on the stack.
                    if (way == Way::kOtherThreadsStack && cleanup == Cleanup_Destroy) {
                        continue;
                    }
                    SCOPED_TRACE(testing::Message()
                                 << "way " << static_cast<int>(way) << ", held " << static_cast<int>(held) << ", loop "
                                 << loop << ", cleanup " << cleanup);
                    Run({way, held, loop, cleanup});
                }
            }
        }
    }
}

TEST_F(Deregistration, NoCallBeginsOrRunsAfterItHasReturned) {
    // Looks at the flag twice: on entry, for a call that began after the deregistration had
    // returned, and after reading the image, for one that began in time but was still running
    // then.
    struct Fast : CImageEventHandler {
        void OnImageGrabbed(CInstantCamera&, const CGrabResultPtr& result) override {
            calls.fetch_add(1, std::memory_order_relaxed);
            const bool hasBegunLate = isDeregistered;
            const bool showsImage = ShowsEmulatedImage(result);
            if (hasBegunLate || isDeregistered || !showsImage) {
                late.fetch_add(1, std::memory_order_relaxed);
            }
        }
        std::atomic<bool> isDeregistered = true;
        std::atomic<int> calls = 0;
        std::atomic<int> late = 0;
    } handler;
    for (const EGrabLoop loop : {GrabLoop_Camera, GrabLoop_Caller}) {
        SmallCamera camera;
        camera.Set("AcquisitionFrameRateEnable", "0");
        camera.StartGrabbing(GrabStrategy_OneByOne, loop);
        std::future<void> retrieval;
        if (loop == GrabLoop_Caller) {
            retrieval = std::async(std::launch::async, [&] {
                for (CGrabResultPtr result; camera.RetrieveResult(kPatienceMs, result, TimeoutHandling_ReturnFalse);) {
                }
            });
        }
        for (int pair = 0; pair < 10'000; ++pair) {
            // Cleared before registering, since a call may come before the registration has
            // returned, and set only after the deregistration has. Changing it on the other side
            // of either call would count calls as late that are allowed.
            handler.isDeregistered = false;
            camera.RegisterImageEventHandler(&handler, RegistrationMode_Append, Cleanup_None);
            ASSERT_TRUE(camera.DeregisterImageEventHandler(&handler));
            handler.isDeregistered = true;
        }
        camera.StopGrabbing();
        if (retrieval.valid()) {
            ExpectToFinish(retrieval, "the caller's loop");
        }
    }
    // If none of the 20,000 short registrations had seen a call, finding no late one would prove
    // nothing.
    EXPECT_GT(handler.calls, 0);
    EXPECT_EQ(handler.late, 0);
}

}  // namespace
}  // namespace Kovra::Test
