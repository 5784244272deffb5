// What a handler, or another thread, does to a camera in the middle of one of its operations.

#include <functional>
#include <utility>

#include <gtest/gtest.h>

#include <kovra/InstantCameraArray.h>
#include <kovra/KovraBase.h>

#include "camera/Rig.h"
#include "support/EmulatedCamera.h"

namespace Kovra::Test {
namespace {

/// Cuts in the first time that it is told an event.
struct Interloper : CConfigurationEventHandler {
    void OnDestroyed(CInstantCamera&) override { RunOnce(onDestroyed); }
    void OnGrabStopped(CInstantCamera&) override { RunOnce(onGrabStopped); }

    std::function<void()> onDestroyed;
    std::function<void()> onGrabStopped;
};

class CameraInterleaving : public testing::Test {
protected:
    CameraInterleaving() { m_camera.RegisterConfiguration(&m_interloper, RegistrationMode_Append, Cleanup_None); }

    // The order of declaration matters: the library is initialised before the camera is created
    // and terminated after it is destroyed, and the interloper, registered with Cleanup_None,
    // outlives the camera that tells it events.
    const KovraAutoInitTerm m_library;
    Interloper m_interloper;
    CInstantCamera m_camera{CreateEmulatedCamera()};
};

TEST_F(CameraInterleaving, AHandlerThatEndsAllItsOwnedRegistrationsIsDeletedOnceAndAfterItsCall) {
    struct Handler : CImageEventHandler {
        explicit Handler(int& deletionCount) : deletions(deletionCount) {}
        ~Handler() override { ++deletions; }
        void OnImageGrabbed(CInstantCamera& camera, const CGrabResultPtr&) override {
            // Ends both registrations while the handler's own call still runs. Were it deleted
            // here, the next line would read a member of a dead object.
            camera.RegisterImageEventHandler(nullptr, RegistrationMode_ReplaceAll, Cleanup_None);
            EXPECT_EQ(deletions, 0);
        }
        int& deletions;
    };
    // Lives outside the handler because it is read after the deletion. Two owning registrations of
    // one pointer must make it 1, not 2.
    int deletions = 0;
    auto* const handler = new Handler(deletions);
    m_camera.RegisterImageEventHandler(handler, RegistrationMode_Append, Cleanup_Destroy);
    m_camera.RegisterImageEventHandler(handler, RegistrationMode_Append, Cleanup_Destroy);

    CGrabResultPtr result;
    ASSERT_TRUE(m_camera.GrabOne(kPatienceMs, result));
    EXPECT_EQ(deletions, 1);
}

TEST_F(CameraInterleaving, AttachLetsGoOfADeviceThatAHandlerHasAttachedMeanwhile) {
    // Runs inside the outer Attach, as that destroys the first device. The outer call then finds
    // device 0 attached and grabbing, and has to stop it and let it go before taking device 1.
    m_interloper.onDestroyed = [&] {
        m_camera.Attach(CreateEmulatedCamera(0));
        m_camera.StartGrabbing();
    };
    m_camera.Attach(CreateEmulatedCamera(1));

    EXPECT_FALSE(m_camera.IsGrabbing());
    EXPECT_EQ(m_camera.GetDeviceInfo().GetSerialNumber(), "1");
    EXPECT_TRUE(CTlFactory::GetInstance().IsDeviceAccessible(EmulatedCameraInfo(0), DeviceAccessMode_Control, nullptr));
    CGrabResultPtr result;
    EXPECT_TRUE(m_camera.GrabOne(kPatienceMs, result));
}

TEST_F(CameraInterleaving, AGrabStartedAsTheLastOneStopsLocksOnlyItsOwnSettings) {
    // The new grab starts inside StopGrabbing, so whatever the stopping call still does must not
    // undo it. MaxNumBuffer is locked by the running grab, while OutputQueueSize stays writable
    // under NewestImages.
    m_interloper.onGrabStopped = [&] { m_camera.StartGrabbing(GrabStrategy_NewestImages); };
    m_camera.StartGrabbing(GrabStrategy_OneByOne);
    m_camera.StopGrabbing();

    ASSERT_TRUE(m_camera.IsGrabbing());
    EXPECT_FALSE(m_camera.MaxNumBuffer.IsWritable());
    EXPECT_TRUE(m_camera.OutputQueueSize.IsWritable());
}

using EngineError = RigTest;

TEST_F(EngineError, StaysSignalledWhenTheLastResultIsRetrievedAtThatMoment) {
    camera.StartGrabbing();
    // Keeps one buffer out of the stream. Releasing it later queues that buffer and so meets the
    // scripted failure.
    CGrabResultPtr held = Grab();
    Arrive(1);
    // A retrieval takes the lock for the second time when it has found a result and no error.
    camera.GetExtensionInterface().SetExternalLock(&lock);
    script.Fail("stream.QueueBuffer");
    script.Once(
        "lock.Lock", [&] { held.Release(); }, 1);

    // The error arises after the result was found, so the result is still handed out. The queue is
    // then empty, yet the wait object stays signalled, or a waiting client would miss the error.
    // The next retrieval throws it and clears the signal.
    const CGrabResultPtr last = Retrieve();
    EXPECT_TRUE(camera.GetGrabResultWaitObject().Wait(0));
    EXPECT_THROWS_WITH(Retrieve(), GenericException, "scripted");
    EXPECT_FALSE(camera.GetGrabResultWaitObject().Wait(0));
}

TEST_F(EngineError, StaysSignalledWhenShrinkingTheOutputQueueCausedIt) {
    camera.StartGrabbing(GrabStrategy_NewestImages);
    Arrive(1);
    script.Fail("stream.QueueBuffer");
    // Drops the waiting result, whose buffer fails to go back to the stream. The assignment does
    // not throw; the next retrieval does.
    camera.OutputQueueSize = 0;

    EXPECT_TRUE(camera.GetGrabResultWaitObject().Wait(0));
    EXPECT_THROWS_WITH(Retrieve(), GenericException, "scripted");
}

TEST(ArrayInterleaving, ARetrievalThatSawAStopLeavesTheNextGrabAlone) {
    // Stands for a thread that stops the array just before the camera answers, and restarts it just after.
    struct Camera : CInstantCamera {
        bool IsGrabbing() const override {
            RunOnce(before);
            const bool answer = CInstantCamera::IsGrabbing();
            RunOnce(after);
            return answer;
        }
        mutable std::function<void()> before;
        mutable std::function<void()> after;
    };
    struct Array : CInstantCameraArray {
        CInstantCamera* CreateInstantCamera() override { return new Camera; }
    };
    const KovraAutoInitTerm library;
    Array array;
    array.Initialize(1);
    auto& camera = static_cast<Camera&>(array[0]);
    camera.Attach(CreateEmulatedCamera());
    array.StartGrabbing();
    // Set after the start, so that the hooks are left for the retrieval. It sees false from a grab
    // that has ended while a new one already runs, and must return without a result and without
    // stopping the new grab.
    camera.before = [&] { array.StopGrabbing(); };
    camera.after = [&] { array.StartGrabbing(); };

    CGrabResultPtr result;
    EXPECT_FALSE(array.RetrieveResult(kPatienceMs, result));
    EXPECT_TRUE(array.IsGrabbing());
    EXPECT_TRUE(array.RetrieveResult(kPatienceMs, result));
}

}  // namespace
}  // namespace Kovra::Test
