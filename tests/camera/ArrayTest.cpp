#include <deque>
#include <future>

#include <kovra/InstantCameraArray.h>

#include "camera/Rig.h"
#include "support/BlockedThread.h"

namespace Kovra::Test {
namespace {

class CameraArray : public LoggedTest {
protected:
    CameraArray() { Fill(2); }

    void Fill(size_t size) {
        cameras.Initialize(size);
        devices.clear();
        for (size_t index = 0; index < size; ++index) {
            cameras[index].Attach(&devices.emplace_back(script), Cleanup_None);
        }
    }

    /// The index of the camera that the next result comes from; -1 if there is none.
    intptr_t Next(unsigned int timeoutMs = kPatienceMs) {
        CGrabResultPtr result;
        return cameras.RetrieveResult(timeoutMs, result) ? result->GetCameraContext() : -1;
    }

    bool IsAnyGrabbing() { return cameras.IsGrabbing() || cameras[0].IsGrabbing() || cameras[1].IsGrabbing(); }

    CallScript script;
    std::deque<FakeDevice> devices;
    CInstantCameraArray cameras;
};

TEST_F(CameraArray, NeedsCamerasAndADeviceForEach) {
    EXPECT_TRUE(cameras.IsKovraDeviceAttached());
    EXPECT_THROWS_WITH(cameras[2], RuntimeException, "Camera index 2 out of range.");
    cameras[1].DetachDevice();
    for (const char* error :
         {"Not all cameras in the array have attached devices.", "The size of the instant camera array is 0."}) {
        EXPECT_FALSE(cameras.IsKovraDeviceAttached() || cameras.IsOpen() || cameras.IsCameraDeviceRemoved());
        EXPECT_THROWS_WITH(cameras.Open(), RuntimeException, error);
        EXPECT_THROWS_WITH(cameras.StartGrabbing(), RuntimeException, error);
        EXPECT_EQ(Next(), -1);
        cameras.Initialize(0);
    }
}

TEST_F(CameraArray, OpensAndStartsAllOrNone) {
    script.Fail("device.Open", Fault::GenICam, 1);
    EXPECT_THROW(cameras.Open(), AccessException);
    EXPECT_FALSE(cameras[0].IsOpen());

    script.Fail("AcquisitionStart", Fault::GenICam, 1);
    EXPECT_THROW(cameras.StartGrabbing(), AccessException);
    EXPECT_FALSE(IsAnyGrabbing());

    Fill(22);
    EXPECT_THROWS_WITH(cameras.StartGrabbing(), RuntimeException, "Exceeding maximum number of waitobjects (64)");
    EXPECT_FALSE(IsAnyGrabbing());

    Fill(21);
    cameras.StartGrabbing();
    EXPECT_THROWS_WITH(cameras.StartGrabbing(), RuntimeException, "Grabbing has already been started.");
    devices[20].stream.Expose();
    EXPECT_EQ(Next(), 20);
}

TEST_F(CameraArray, CamerasWithResultsTakeTurnsAndATimeOutKeepsTheGrab) {
    cameras.StartGrabbing();
    for (const size_t index : {0, 0, 0, 0, 1, 1}) {
        devices[index].stream.Expose();
    }
    ASSERT_TRUE(Eventually([&] { return cameras[0].NumReadyBuffers() + cameras[1].NumReadyBuffers() == 6; }));
    for (const intptr_t index : {0, 1, 0, 1, 0, 0}) {
        EXPECT_EQ(Next(0), index);
    }

    CGrabResultPtr result;
    EXPECT_FALSE(cameras.RetrieveResult(2, result, TimeoutHandling_ReturnFalse));
    EXPECT_THROWS_WITH(Next(0), TimeoutException, "Grab timed out.");
    EXPECT_THROWS_WITH(Next(2), TimeoutException, "Grab timed out.");
    EXPECT_TRUE(cameras.IsGrabbing());
}

TEST_F(CameraArray, ThreadsThatRetrieveAtOnceTakeTurnsAtEachCamera) {
    for (const EGrabStrategy strategy : {GrabStrategy_OneByOne, GrabStrategy_UpcomingImage}) {
        SCOPED_TRACE(strategy);
        Fill(2);
        devices[0].stream.RunFreely();
        devices[1].stream.RunFreely();
        cameras.StartGrabbing(strategy);
        const auto retrieveMany = [&] {
            for (int count = 0; count < 1000; ++count) {
                ASSERT_NE(Next(), -1);
            }
        };
        auto other = std::async(std::launch::async, retrieveMany);
        retrieveMany();
        other.get();
        EXPECT_TRUE(cameras.IsGrabbing());
    }
}

TEST_F(CameraArray, DeliversCameraEventsWhileItWaits) {
    cameras[1].GrabCameraEvents.SetValue(true);
    cameras[1].RegisterCameraEventHandler(new CameraEventRecorder(script), "EventValue", 0, RegistrationMode_Append,
                                          Cleanup_Destroy);
    cameras.StartGrabbing();
    auto retrieval = StartAndLetBlock([&] { return Next(); });
    devices[1].events.Post(1);
    EXPECT_TRUE(script.WaitFor("OnCameraEvent"));
    devices[1].stream.Expose();
    EXPECT_EQ(retrieval.get(), 1);
}

TEST_F(CameraArray, WhateverEndsOneCamerasGrabEndsAWaitAndAllOthers) {
    const std::function<void()> endings[] = {
        [&] { cameras[1].StopGrabbing(); }, [&] { cameras.StopGrabbing(); },  [&] { cameras.Close(); },
        [&] { cameras.DetachDevice(); },    [&] { cameras.DestroyDevice(); },
    };
    for (const auto& end : endings) {
        Fill(2);
        cameras.StartGrabbing();
        auto retrieval = StartAndLetBlock([&] { return Next(); });
        end();
        EXPECT_EQ(retrieval.get(), -1);
        EXPECT_FALSE(IsAnyGrabbing());
    }

    Fill(2);
    cameras.StartGrabbing();
    devices[1].Unplug();
    devices[1].stream.SignalInVain();
    EXPECT_THROWS_WITH(Next(), GenericException, "the retrieval fails");
    EXPECT_FALSE(IsAnyGrabbing());
    EXPECT_TRUE(cameras.IsCameraDeviceRemoved());
}

TEST_F(CameraArray, UpcomingImageWaitsForEachCameraInTurn) {
    devices[0].stream.RunFreely();
    cameras.StartGrabbing(GrabStrategy_UpcomingImage);
    CGrabResultPtr result;
    EXPECT_EQ(Next(), 0);
    EXPECT_FALSE(cameras.RetrieveResult(2, result, TimeoutHandling_ReturnFalse));
    EXPECT_EQ(Next(), 0);
    EXPECT_THROW(Next(2), TimeoutException);
    EXPECT_FALSE(IsAnyGrabbing());
}

TEST_F(CameraArray, EachCameraMayRunItsOwnLoop) {
    cameras[0].RegisterImageEventHandler(new ImageRecorder(script, "0:"), RegistrationMode_Append, Cleanup_Destroy);
    cameras[1].RegisterImageEventHandler(new ImageRecorder(script, "1:"), RegistrationMode_Append, Cleanup_Destroy);
    cameras.StartGrabbing(GrabStrategy_OneByOne, GrabLoop_Camera);
    devices[0].stream.Expose();
    devices[1].stream.Expose();
    EXPECT_TRUE(script.WaitFor("0:OnImageGrabbed") && script.WaitFor("1:OnImageGrabbed"));

    cameras.Initialize(3);
    EXPECT_FALSE(IsAnyGrabbing());
    EXPECT_EQ(cameras[2].GetCameraContext(), 2);
}

TEST_F(CameraArray, AFailedResizeDestroysTheCamerasLastFirst) {
    struct Derived : CInstantCameraArray {
        CInstantCamera* CreateInstantCamera() override {
            calls->Note("Create");
            return new CInstantCamera;
        }
        void DestroyInstantCamera(CInstantCamera* camera) override {
            calls->Note("Destroy" + std::to_string(std::unique_ptr<CInstantCamera>(camera)->GetCameraContext()));
        }
        CallScript* calls = nullptr;
    } derived;
    derived.calls = &script;
    script.Fail("Create", Fault::GenICam, 2);
    script.Fail("Destroy1");

    EXPECT_THROW(derived.Initialize(3), AccessException);
    EXPECT_EQ(derived.GetSize(), 0U);
    EXPECT_EQ(script.Take(), "Create Create Create Destroy1 Destroy0");
    EXPECT_THAT(TakeLog(), HasSubstr("Exception caught while destroying a camera in array, msg='scripted'"));
}

}  // namespace
}  // namespace Kovra::Test
