/*
 * Tests how the camera gives chunk data, which comes along with an image, to parsers made by the
 * device. With chunk node maps enabled, a result keeps a parser of its own while it is held; with
 * them disabled, one internal parser is attached just long enough to complete a result. A static
 * pool creates its parsers ahead of the grabs and keeps them from one grab to the next.
 */
#include "camera/Rig.h"

namespace Kovra::Test {
namespace {

class Chunks : public RigTest {
protected:
    Chunks() {
        EnableChunks();
        camera.MaxNumBuffer.SetValue(4);
    }
};

int64_t ChunkWidthOf(const CGrabResultPtr& result) {
    return CIntegerParameter(result->GetChunkDataNodeMap(), "ChunkWidth").GetValue();
}

TEST_F(Chunks, EachResultKeepsItsOwnParserAttachedForAsLongAsItIsHeld) {
    camera.StartGrabbing();
    EXPECT_EQ(device.liveParsers, 4);
    CGrabResultPtr first = Grab();
    const CGrabResultPtr second = Grab();
    EXPECT_EQ(first->GetWidth(), 1U);
    EXPECT_EQ(second->GetWidth(), 2U);

    camera.StopGrabbing();
    EXPECT_EQ(ChunkWidthOf(first), 1);
    EXPECT_EQ(ChunkWidthOf(second), 2);
    script.Take();
    first.Release();
    // Stopping has already disposed of the two idle parsers of the four. The buffer is freed last,
    // since the parser is attached to it until the detach.
    EXPECT_EQ(script.Take(), "parser.DetachBuffer parser.Destroy factory.FreeBuffer");
    EXPECT_EQ(device.liveParsers, 1);
}

TEST_F(Chunks, WithoutNodeMapsOneInternalParserCompletesAllResults) {
    camera.ChunkNodeMapsEnable.SetValue(false);
    camera.StartGrabbing();
    script.Take();
    const CGrabResultPtr result = Grab();
    EXPECT_EQ(result->GetWidth(), 1U);
    EXPECT_FALSE(result->IsChunkDataAvailable());
    // The parser is detached again by the time the result is handed out, which is what lets one
    // parser serve one result after another.
    EXPECT_EQ(script.Take("parser."), "parser.AttachBuffer parser.DetachBuffer");

    camera.StopGrabbing();
    EXPECT_EQ(script.Count("device.CreateChunkParser"), 1U);
    EXPECT_EQ(device.liveParsers, 0);
}

TEST_F(Chunks, AGrabKeepsTheChunkModeThatItsStartLogsWhateverChangesItMeanwhile) {
    camera.ChunkNodeMapsEnable.SetValue(false);
    // The client's buffer factory is the first to run once the start has read its settings.
    script.Once("factory.AllocateBuffer",
                [&] { CBooleanParameter(device.nodeMap.get(), "ChunkModeActive").SetValue(false); });
    camera.StartGrabbing();
    EXPECT_THAT(TakeLog(), HasSubstr("[chunks=1]"));
    script.Take();
    Grab();
    // ChunkModeActive is false by now, so the attach shows that the grab goes by the value read at
    // its start.
    EXPECT_EQ(script.Take("parser."), "parser.AttachBuffer parser.DetachBuffer");
}

TEST_F(Chunks, AreParsedOnlyInChunkModeAndForASoundImageThatHasSome) {
    for (const bool nodeMaps : {true, false}) {
        camera.ChunkNodeMapsEnable.SetValue(nodeMaps);
        camera.StartGrabbing(2);
        device.stream.Expose([](GrabResultFields& fields) { fields.hasChunkData = false; });
        device.stream.Expose([](GrabResultFields& fields) { fields.status = GrabStatus_Failed; });
        Retrieve();
        Retrieve();
    }
    CBooleanParameter(device.nodeMap.get(), "ChunkModeActive").SetValue(false);
    camera.ChunkNodeMapsEnable.SetValue(true);
    camera.StartGrabbing();
    EXPECT_FALSE(Grab()->IsChunkDataAvailable());
    // Covers five images: one without chunks and one failed for either setting, and one grabbed
    // with chunk mode off.
    EXPECT_EQ(script.Count("parser.AttachBuffer"), 0U);
}

TEST_F(Chunks, AParserIsGivenNoMoreThanTheBufferHolds) {
    for (const bool nodeMaps : {true, false}) {
        camera.ChunkNodeMapsEnable.SetValue(nodeMaps);
        camera.StartGrabbing(1);
        device.stream.Expose([](GrabResultFields& fields) { fields.payloadSize = 1 << 20; });
        EXPECT_EQ(Retrieve()->GetPayloadSize(), 1U << 20);
    }
}

TEST_F(Chunks, AStaticPoolIsFilledAtOnceServesEveryGrabAndLimitsTheResults) {
    camera.StaticChunkNodeMapPoolSize.SetValue(3);
    EXPECT_EQ(device.liveParsers, 3);
    camera.StaticChunkNodeMapPoolSize.SetValue(2);
    EXPECT_EQ(device.liveParsers, 2);

    for (int64_t round = 0; round < 2; ++round) {
        camera.StartGrabbing();
        CGrabResultPtr held[] = {Grab(), Grab()};
        // The two held results use up both pool parsers, so the pool sets the limit here and not
        // the four buffers.
        EXPECT_THROWS_WITH(Grab(), RuntimeException,
                           "has been reached. Check the MaxNumGrabResults and the StaticChunkNodeMapPoolSize setting");
        held[0].Release();
        // The image that hit the limit is not lost but comes once a parser is free. Widths count
        // on across the grabs: round 0 holds 1 and 2 and gets 3 here, round 1 holds 4 and 5 and
        // gets 6.
        EXPECT_EQ(ChunkWidthOf(Retrieve()), 3 * round + 3);
        camera.StopGrabbing();
    }
    // Three for the first pool size. Shrinking it to 2 and grabbing twice created no more.
    EXPECT_EQ(script.Count("device.CreateChunkParser"), 3U);

    camera.Attach(&device, Cleanup_None);
    EXPECT_EQ(device.liveParsers, 0) << "parsers belong to one device";
    camera.Open();
    EXPECT_EQ(device.liveParsers, 2);
}

TEST_F(Chunks, ADeviceThatCannotParseThemFailsTheStart) {
    device.hasChunkDescription = false;
    EXPECT_THROWS_WITH(camera.StartGrabbing(), LogicalErrorException,
                       "Cannot create chunk parser. No chunk node map description available. Check the Transport Layer "
                       "settings.");
    // OnGrabStarted is absent because the start failed before it. The stop and close events undo
    // what the start had begun, including its opening of the device.
    EXPECT_EQ(script.Take("On"), "OnOpen OnOpened OnGrabStart OnGrabStop OnGrabStopped OnClose OnClosed");

    device.hasChunkDescription = true;
    device.makesParsers = false;
    EXPECT_THROWS_WITH(camera.StartGrabbing(), RuntimeException,
                       "Unexpected internal error. Cannot create grab result chunk parser.");
    camera.ChunkNodeMapsEnable.SetValue(false);
    EXPECT_THROWS_WITH(camera.StartGrabbing(), RuntimeException,
                       "Unexpected internal error. Cannot create internal chunk parser for result completion.");
    EXPECT_FALSE(camera.IsGrabbing());
}

TEST_F(Chunks, AnImageThatCannotBeParsedStillCounts) {
    for (const bool nodeMaps : {true, false}) {
        camera.ChunkNodeMapsEnable.SetValue(nodeMaps);
        camera.StartGrabbing(3);
        script.Fail("parser.AttachBuffer");
        EXPECT_THROW(Grab(), AccessException);
        // The image that failed to parse was number 1, so this is 2. The third fails as well and
        // still uses up the limit of three, which ends the grab.
        EXPECT_EQ(Grab()->GetImageNumber(), 2);
        script.Fail("parser.AttachBuffer");
        EXPECT_THROW(Grab(), AccessException);
        ASSERT_FALSE(camera.IsGrabbing());
    }
}

}  // namespace
}  // namespace Kovra::Test
