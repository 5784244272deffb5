#include <functional>

#include <gtest/gtest.h>

#include <kovra/InstantCameraArray.h>
#include <kovra/KovraBase.h>

#include "camera/SmallCamera.h"
#include "support/AllocationCounter.h"
#include "support/Patience.h"
#include "support/Throws.h"

namespace Kovra::Test {
namespace {

class CameraAllocation : public testing::Test {
    KovraAutoInitTerm m_library;
};

/// What all threads allocate during 200 images, after the first ones have been through every buffer and result.
template <class Camera>
size_t AllocationsOfARunningGrab(Camera& camera) {
    CGrabResultPtr result;
    const auto grab = [&](int images) {
        while (images-- > 0) {
            camera.RetrieveResult(kPatienceMs, result);
            EXPECT_TRUE(ShowsEmulatedImage(CGrabResultPtr(result)));
        }
    };
    grab(50);
    const AllocationCounter allocations;
    grab(200);
    return allocations.Count();
}

TEST_F(CameraAllocation, NoneForAnImageInPoolMode) {
    const auto chunks = [](bool nodeMaps, int poolSize) {
        return [=](SmallCamera& camera) {
            camera.Set("ChunkModeActive", "1");
            camera.ChunkNodeMapsEnable.SetValue(nodeMaps);
            camera.StaticChunkNodeMapPoolSize.SetValue(poolSize);
        };
    };
    const auto asItIs = [](SmallCamera&) {};
    const struct {
        const char* name;
        std::function<void(SmallCamera&)> prepare;
        EGrabStrategy strategy = GrabStrategy_OneByOne;
    } cases[] = {
        {"one by one", asItIs},
        {"newest only", asItIs, GrabStrategy_NewestOnly},
        {"newest images", asItIs, GrabStrategy_NewestImages},
        {"upcoming image", asItIs, GrabStrategy_UpcomingImage},
        {"one buffer", [](SmallCamera& camera) { camera.MaxNumBuffer.SetValue(1); }},
        {"registered per queueing", [](SmallCamera& camera) { camera.MaxNumQueuedBuffer.SetValue(2); }},
        {"camera events", [](SmallCamera& camera) { camera.Set("EventNotification", "On"); }},
        {"a chunk parser per result", chunks(true, 0)},
        {"pooled chunk parsers", chunks(true, 3)},
        {"the internal chunk parser", chunks(false, 0)},
    };
    for (const auto& row : cases) {
        Counter counter;
        SmallCamera camera;
        counter.ListenTo(camera);
        row.prepare(camera);
        camera.StartGrabbing(row.strategy);
        EXPECT_EQ(AllocationsOfARunningGrab(camera), 0U) << row.name;
        EXPECT_EQ(counter.images, 250) << row.name;
    }
}

TEST_F(CameraAllocation, NoneForAnImageOfAnArray) {
    CInstantCameraArray cameras(2);
    for (size_t index = 0; index < 2; ++index) {
        cameras[index].Attach(CreateEmulatedCamera(index));
        cameras[index].Open();
        CIntegerParameter(cameras[index].GetNodeMap(), "Height").SetValue(8);
    }
    cameras.StartGrabbing();
    for (size_t index = 0; index < 2; ++index) {
        // Until its first image, a camera's threads may still be setting themselves up.
        ASSERT_TRUE(cameras[index].GetGrabResultWaitObject().Wait(kPatienceMs));
    }
    EXPECT_EQ(AllocationsOfARunningGrab(cameras), 0U);
}

TEST_F(CameraAllocation, AQueueOrBufferThatIsTooLargeLeavesTheCameraIdleAndUsable) {
    SmallCamera camera;
    const AllocationLimit limit(1 << 20);
    camera.OutputQueueSize.SetValue(0xFFFFFFFF);
    EXPECT_THROWS_WITH(camera.StartGrabbing(GrabStrategy_NewestImages), BadAllocException, "Out of memory! ");
    EXPECT_FALSE(camera.IsGrabbing());

    camera.OutputQueueSize.SetValue(2);
    camera.Set("Width", "4096");
    camera.Set("Height", "4096");
    EXPECT_THROWS_WITH(camera.StartGrabbing(), BadAllocException, "Out of memory. ");

    camera.Set("Height", "8");
    camera.StartGrabbing(GrabStrategy_NewestImages);
    EXPECT_ANY_THROW(camera.OutputQueueSize.SetValue(0xFFFFFFFF));
    EXPECT_EQ(camera.OutputQueueSize(), 2);
    CGrabResultPtr result;
    EXPECT_TRUE(camera.RetrieveResult(kPatienceMs, result));
}

TEST_F(CameraAllocation, EachOneOfAStartOrStopMayFail) {
    SmallCamera camera;
    camera.MaxNumBuffer.SetValue(2);
    const auto startAndStop = [&] {
        try {
            camera.StartGrabbing();
        } catch (const GenericException&) {
            EXPECT_FALSE(camera.IsGrabbing());
        }
        camera.StopGrabbing();
    };
    size_t ordinal = 1;
    for (; RunWithFailingAllocation(ordinal, startAndStop); ++ordinal) {
        CGrabResultPtr result;
        ASSERT_TRUE(camera.GrabOne(kPatienceMs, result)) << ordinal;
    }
    EXPECT_GT(ordinal, 10U);
}

}  // namespace
}  // namespace Kovra::Test
