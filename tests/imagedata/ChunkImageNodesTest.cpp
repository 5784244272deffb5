/*
 * Tests how CChunkImageNodes corrects a grab result record from the chunk nodes of an attached
 * node map. Complete overwrites the fields for which usable nodes exist and leaves the others, so
 * each test starts from the same Mono8 record and looks for what changed. The node map has to
 * outlive the attachment, which Reset ends.
 */
#include <gtest/gtest.h>

#include "imagedata/ChunkImageNodes.h"
#include "support/AllocationCounter.h"
#include "support/NodeMaps.h"

namespace Kovra::Test {
namespace {

// The value is 5 whatever the name, so only the name can decide the pixel type.
std::string Format(const std::string& name) {
    return R"(<Enumeration Name="ChunkPixelFormat"><EnumEntry Name=")" + name +
           R"("><Value>5</Value></EnumEntry><Value>5</Value></Enumeration>)";
}

GrabResultDataRecord Mono8Record() {
    GrabResultDataRecord record;
    record.pixelType = PixelType_Mono8;
    record.width = 100;
    record.paddingX = 7;
    return record;
}

TEST(ChunkImageNodes, CorrectTheRecordWithoutAllocatingUntilReset) {
    // The height has a bit above the 32 of the record's field, and only the low part, 4, arrives.
    // Three pixels of 12 bits take 36 bits, hence 5 whole bytes, and a stride of 8 leaves a
    // padding of 3.
    const NodeMapPtr nodeMap =
        MakeNodeMap(IntegerXml("ChunkOffsetX", 1) + IntegerXml("ChunkOffsetY", 2) + IntegerXml("ChunkWidth", 3) +
                    IntegerXml("ChunkHeight", 0x100000004) + Format("Mono12p") + IntegerXml("ChunkStride", 8));
    CChunkImageNodes nodes;
    nodes.Attach(nodeMap.get());
    EXPECT_TRUE(nodes.IsValid());

    GrabResultDataRecord record = Mono8Record();
    nodes.Complete(record);
    EXPECT_EQ(
        std::tuple(record.offsetX, record.offsetY, record.width, record.height, record.pixelType, record.paddingX),
        std::tuple(1U, 2U, 3U, 4U, PixelType_Mono12p, 3U));

    const AllocationCounter allocations;
    nodes.Complete(record);
    EXPECT_EQ(allocations.Count(), 0U);

    // After the reset Complete does nothing, so the width stays 100.
    nodes.Reset();
    EXPECT_FALSE(nodes.IsValid());
    record = Mono8Record();
    nodes.Complete(record);
    EXPECT_EQ(record.width, 100U);
}

TEST(ChunkImageNodes, PaddingFollowsOnlyAUsableStride) {
    // A Mono8 row of 100 pixels takes 100 bytes, so a stride of 104 gives 4 and one of 100 gives
    // 0. The record's own 7 stays if the stride is shorter than the row or zero, the pixel format
    // is unknown, or the stride node is unavailable or not an integer.
    const struct {
        std::string nodes;
        uint32_t paddingX;
    } cases[] = {
        {IntegerXml("ChunkStride", 104), 4},
        {IntegerXml("ChunkStride", 100), 0},
        {IntegerXml("ChunkStride", 99), 7},
        {IntegerXml("ChunkStride", 0) + IntegerXml("ChunkWidth", 0), 7},
        {IntegerXml("ChunkStride", 104) + Format("Exotic"), 7},
        {IntegerXml("ChunkStride", 104, "<pIsAvailable>No</pIsAvailable>") + IntegerXml("No", 0), 7},
        {R"(<Float Name="ChunkStride"><Value>104</Value></Float>)", 7},
    };
    for (const auto& row : cases) {
        const NodeMapPtr nodeMap = MakeNodeMap(row.nodes);
        CChunkImageNodes nodes;
        nodes.Attach(nodeMap.get());
        GrabResultDataRecord record = Mono8Record();
        nodes.Complete(record);
        EXPECT_EQ(record.paddingX, row.paddingX) << row.nodes;
    }
}

}  // namespace
}  // namespace Kovra::Test
