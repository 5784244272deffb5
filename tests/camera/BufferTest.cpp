#include <vector>

#include <kovra/DeviceClass.h>

#include "camera/Rig.h"

namespace Kovra::Test {
namespace {

using Buffers = RigTest;

TEST_F(Buffers, AreRegisteredOnceUnlessTheyTakeTurnsAtTheGrabber) {
    const struct {
        const char* deviceClass;
        const char* streamNodes;
        const char* mode;
        int queueLimit;
        size_t beforeStreaming;
        bool perQueueing;
    } cases[] = {
        {kDeviceClassGigE, "", "Pool", 4, 0, false},
        {kDeviceClassGigE, "", "Pool", 2, 0, true},
        {kDeviceClassGigE, "", "Stream", 4, 0, true},
        {kDeviceClassGenTlCxp, "", "Pool", 2, 4, false},
        {kDeviceClassGenTlCxp, "<Boolean Name='AnnounceAnytimeEnable'><Value>true</Value></Boolean>", "Pool", 2, 0,
         true},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(&row - cases);
        Rig rig;
        rig.device.info.SetDeviceClass(row.deviceClass);
        rig.device.stream.nodeMap =
            MakeNodeMap(std::string("<Integer Name='MaxBufferSize'/><Integer Name='MaxNumBuffer'/>") + row.streamNodes);
        rig.camera.BufferHandlingMode.SetValue(row.mode);
        rig.camera.MaxNumBuffer.SetValue(4);
        rig.camera.MaxNumQueuedBuffer.SetValue(row.queueLimit);
        rig.script.Once("stream.StartStreaming",
                        [&] { EXPECT_EQ(rig.device.stream.RegisteredCount(), row.beforeStreaming); });

        rig.camera.StartGrabbing();
        for (int image = 0; image < 10; ++image) {
            rig.Grab();
            EXPECT_EQ(rig.device.stream.QueuedCount(), static_cast<size_t>(row.queueLimit));
        }
        rig.camera.StopGrabbing();
        const size_t queueings = rig.script.Count("stream.QueueBuffer");
        EXPECT_EQ(rig.script.Count("stream.RegisterBuffer"), row.perQueueing ? queueings : 4);
        EXPECT_EQ(rig.script.Count("stream.DeregisterBuffer"), row.perQueueing ? queueings : 0);
    }
}

TEST_F(Buffers, TakeTheirSizeFromTheGrabberAndTheirNumberWithinItsLimits) {
    device.stream.nodeMap = MakeNodeMap(R"(<Integer Name="PayloadSize"><Value>100</Value></Integer>
        <Integer Name="MaxBufferSize"/><Integer Name="MaxNumBuffer"><Max>4</Max></Integer>)");
    camera.StartGrabbing();
    EXPECT_EQ(CIntegerParameter(camera.GetStreamGrabberNodeMap(), "MaxBufferSize").GetValue(), 100);
    EXPECT_EQ(Grab()->GetBufferSize(), 100U);
    EXPECT_EQ(factory.liveBuffers, 4U);
}

TEST_F(Buffers, AreClearedBeforeEachQueueingOnlyOnRequest) {
    camera.MaxNumBuffer.SetValue(1);
    for (const bool clear : {false, true}) {
        camera.ClearBufferModeEnable.SetValue(clear);
        camera.StartGrabbing();
        Grab();
        device.stream.FlushBuffers();
        const CGrabResultPtr unfilled = Retrieve();
        const auto* const bytes = static_cast<const uint8_t*>(unfilled->GetBuffer());
        EXPECT_THAT(std::vector(bytes, bytes + 64), testing::Each(clear ? 0 : 1));
        camera.StopGrabbing();
    }
}

TEST_F(Buffers, AResultIsFreeBeforeItsBufferIsQueuedOnTheReleasingThread) {
    camera.MaxNumGrabResults.SetValue(1);
    camera.StartGrabbing();
    CGrabResultPtr first = Grab();
    Arrive(1);

    CGrabResultPtr second;
    script.Once("stream.QueueBuffer", [&, releasing = std::this_thread::get_id()] {
        EXPECT_EQ(std::this_thread::get_id(), releasing);
        std::thread([&] { EXPECT_NO_THROW(second = Retrieve()); }).join();
    });
    first.Release();
    EXPECT_TRUE(second);
}

using BufferFactory = RigTest;

TEST_F(BufferFactory, ThatRunsShortStillServesAGrabAndTheHeapTakesOverWithoutOne) {
    factory.limit = 2;
    camera.StartGrabbing();
    for (int image = 0; image < 5; ++image) {
        const CGrabResultPtr result = Grab();
        EXPECT_EQ(result->GetBufferContext(), FakeBufferFactory::ContextOf(result->GetBuffer()));
    }
    camera.StopGrabbing();

    camera.SetBufferFactory(nullptr);
    camera.StartGrabbing();
    const CGrabResultPtr result = Grab();
    EXPECT_EQ(result->GetBufferContext(), reinterpret_cast<intptr_t>(result->GetBuffer()));
    EXPECT_EQ(script.Count("factory.DestroyBufferFactory"), 0U);
}

TEST_F(BufferFactory, IsDestroyedOnceAfterItsLastBuffer) {
    CGrabResultPtr held;
    {
        CInstantCamera owner(camera.DetachDevice(), Cleanup_None);
        owner.SetBufferFactory(&factory, Cleanup_Destroy);
        owner.SetBufferFactory(&factory, Cleanup_Destroy);
        owner.StartGrabbing();
        owner.SetBufferFactory(nullptr);
        device.stream.Expose();
        owner.RetrieveResult(kPatienceMs, held);
    }
    EXPECT_EQ(script.Count("factory.DestroyBufferFactory"), 0U);
    script.Take();

    script.Fail("factory.DestroyBufferFactory");
    held.Release();
    EXPECT_EQ(script.Take(), "factory.FreeBuffer factory.DestroyBufferFactory");
    EXPECT_THAT(TakeLog(), HasSubstr("Exception caught while DestroyBufferFactory is called [factory="));
}

TEST_F(BufferFactory, SetAgainTakesTheNewCleanup) {
    camera.SetBufferFactory(&factory, Cleanup_Destroy);
    camera.SetBufferFactory(&factory, Cleanup_None);
    camera.SetBufferFactory(nullptr);
    EXPECT_EQ(script.Take(), "");

    camera.SetBufferFactory(&factory, Cleanup_None);
    camera.SetBufferFactory(&factory, Cleanup_Destroy);
    camera.SetBufferFactory(nullptr);
    EXPECT_EQ(script.Take(), "factory.DestroyBufferFactory");
}

}  // namespace
}  // namespace Kovra::Test
