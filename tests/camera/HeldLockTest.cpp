// A client, or a handler, that holds a lock which the handler of a stopped grab's loop is waiting for, and goes on to
// grab: nothing may wait for that loop.

#include <functional>
#include <future>
#include <thread>

#include "camera/Rig.h"
#include "support/BlockedThread.h"

namespace Kovra::Test {
namespace {

using HeldLock = LoggedTest;

/// Runs an action of the test's from OnGrabStopped, once.
struct Stopped : CConfigurationEventHandler {
    void OnGrabStopped(CInstantCamera&) override { RunOnce(action); }
    std::function<void()> action;
};

/// In its first call, waits for the test's word and then for \p waitForTheLock.
struct Waiting : CImageEventHandler {
    void OnImageGrabbed(CInstantCamera&, const CGrabResultPtr&) override {
        if (calls++ == 0) {
            thread = GetCurrentThreadIdentifier();
            entered.set_value();
            ExpectToFinish(mayGo, "the test's release of the handler");
            waitForTheLock();
            finished.set_value();
        }
    }
    std::atomic<int> calls = 0;
    std::atomic<int> thread = 0;
    std::promise<void> entered;
    std::promise<void> go;
    std::shared_future<void> mayGo = go.get_future().share();
    std::promise<void> finished;
    std::shared_future<void> hasFinished = finished.get_future().share();
    std::function<void()> waitForTheLock;
};

TEST_F(HeldLock, GrabbingAgainNeverWaitsForTheLoopOfTheStoppedGrab) {
    // The device node map's lock comes after the camera lock, so a client that holds it cannot stop a grab.
    enum class Holding { kCameraLockInOnGrabStopped, kOwnNodeMapLock, kExternalLock };
    enum class Next { kGrabOne, kStartTheLoop };
    const struct {
        Holding holding;
        Next next;
    } cases[] = {
        {Holding::kCameraLockInOnGrabStopped, Next::kGrabOne},
        {Holding::kCameraLockInOnGrabStopped, Next::kStartTheLoop},
        {Holding::kOwnNodeMapLock, Next::kGrabOne},
        {Holding::kOwnNodeMapLock, Next::kStartTheLoop},
        {Holding::kExternalLock, Next::kGrabOne},
        {Holding::kExternalLock, Next::kStartTheLoop},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(&row - cases);
        // Before the rig, whose camera they outlive.
        Waiting handler;
        Stopped stopped;
        Rig rig;
        if (row.holding == Holding::kExternalLock) {
            rig.camera.GetExtensionInterface().SetExternalLock(&rig.lock);
        }
        handler.waitForTheLock = [&] { rig.camera.IsOpen(); };
        rig.camera.RegisterImageEventHandler(&handler, RegistrationMode_Append, Cleanup_None);
        rig.camera.RegisterConfiguration(&stopped, RegistrationMode_Append, Cleanup_None);
        rig.device.stream.RunFreely();
        rig.camera.StartGrabbing(GrabStrategy_OneByOne, GrabLoop_Camera);
        ExpectToFinish(handler.entered.get_future(), "the handler's first call");

        // Once the lock is held, the handler goes on to wait for it.
        const auto grabAgain = [&] {
            handler.go.set_value();
            LetBlock(handler.thread, handler.hasFinished);
            if (row.next == Next::kGrabOne) {
                CGrabResultPtr result;
                EXPECT_TRUE(rig.camera.GrabOne(kPatienceMs, result));
            } else {
                rig.camera.StartGrabbing(GrabStrategy_OneByOne, GrabLoop_Camera);
            }
        };
        std::future<void> work = std::async(std::launch::async, [&] {
            switch (row.holding) {
                case Holding::kCameraLockInOnGrabStopped:
                    stopped.action = grabAgain;
                    rig.camera.StopGrabbing();
                    break;
                case Holding::kOwnNodeMapLock: {
                    const GenApi::AutoLock lock(rig.camera.GetInstantCameraNodeMap().GetLock());
                    rig.camera.StopGrabbing();
                    grabAgain();
                    break;
                }
                case Holding::kExternalLock:
                    rig.lock.Lock();
                    rig.camera.StopGrabbing();
                    grabAgain();
                    rig.lock.Unlock();
                    break;
            }
        });
        ExpectToFinish(work, "grabbing again under a lock that the stopped grab's loop waits for");
        work.get();

        EXPECT_EQ(rig.camera.IsGrabbing(), row.next == Next::kStartTheLoop);
        EXPECT_TRUE(Eventually([&] { return handler.calls >= 2; }));
        rig.camera.StopGrabbing();
        rig.camera.GetExtensionInterface().JoinGrabLoopThread();
        EXPECT_GE(handler.calls, 2);
    }
}

}  // namespace
}  // namespace Kovra::Test
