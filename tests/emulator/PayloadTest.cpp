/*
 * Checks that each payload layout of the emulated camera, which is a plain image, chunks, GenDC or
 * GenDC with chunks, can be read back by the library's own containers and chunk parser. Each case
 * sets the format, grabs one image and closes the stream, and only then examines the result. The
 * payload bytes belong to the fixture, so they can be parsed, and damaged on purpose, even after
 * the device is gone.
 */
#include <functional>

#include "RawCamera.h"

namespace Kovra::Test {
namespace {

class EmulatorPayload : public RawCamera {
protected:
    int64_t Chunk(const char* name) { return CIntegerParameter(m_parser->GetChunkDataNodeMap(), name).GetValue(); }

    // The parser is given back through Destroy, not delete. As a member of the derived class it
    // goes before the device does, unless a test resets the device first.
    std::shared_ptr<ISelfReliantChunkParser> m_parser{m_device->CreateChunkParser(),
                                                      std::mem_fn(&ISelfReliantChunkParser::Destroy)};
};

TEST_F(EmulatorPayload, EveryLayoutIsOneThatTheLibraryReads) {
    const struct {
        const char* pixelFormat;
        bool hasChunks;
        const char* genDC;
        EPixelType pixelType;
        int64_t stride;
        EPayloadType payloadType;
    } cases[] = {
        {"Mono8", false, "Off", PixelType_Mono8, 21, PayloadType_Image},
        {"RGB8", true, "Off", PixelType_RGB8Packed, 63, PayloadType_ChunkData},
        {"Mono16", false, "On", PixelType_Mono16, 42, PayloadType_GenDC},
        {"Mono8", true, "On", PixelType_Mono8, 21, PayloadType_GenDC},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(&c - cases);
        Set("PixelFormat", c.pixelFormat);
        Set("ChunkModeActive", c.hasChunks ? "1" : "0");
        Set("GenDCStreamingMode", c.genDC);
        StartGrab(1);
        const GrabResult result = Retrieve();
        // Closing ends the grab and so unlocks the format features for the next case. The result
        // stays readable because its buffer lies in m_memory.
        m_stream.Close();

        EXPECT_EQ(result.GetPayloadType(), c.payloadType);
        EXPECT_EQ(result.GetPayloadSize(), Integer("PayloadSize"));
        EXPECT_EQ(result.HasChunkData(), c.hasChunks);
        const CKovraDataComponent image = result.GetDataContainer().GetFirstImageDataComponent();
        EXPECT_EQ(image.GetPixelType(), c.pixelType);
        EXPECT_EQ(image.GetWidth(), 21U);
        // Nine rows without padding: 21 * 9 = 189 bytes for Mono8, 63 * 9 = 567 for RGB8 and 42 *
        // 9 = 378 for Mono16.
        EXPECT_EQ(image.GetDataSize(), static_cast<size_t>(c.stride * 9));
        EXPECT_EQ(image.GetTimeStamp(), result.GetTimeStamp());
        EXPECT_TRUE(ShowsEmulatedImage(image, result.GetBlockID()));
        if (c.hasChunks) {
            m_parser->AttachBuffer(result.Buffer(), result.GetPayloadSize());
            EXPECT_EQ(static_cast<uint64_t>(Chunk("ChunkFrameID")), result.GetBlockID());
            EXPECT_EQ(Chunk("ChunkWidth"), 21);
            EXPECT_EQ(Chunk("ChunkHeight"), 9);
            EXPECT_EQ(Chunk("ChunkStride"), c.stride);
            EXPECT_EQ(CEnumParameter(m_parser->GetChunkDataNodeMap(), "ChunkPixelFormat").GetValue(), c.pixelFormat);
            EXPECT_TRUE(m_parser->CheckCRC());
        }
    }
}

TEST_F(EmulatorPayload, AParserOutlivesItsDeviceAndNoticesDamage) {
    Set("ChunkModeActive", "1");
    StartGrab(1);
    const int64_t size = Retrieve().GetPayloadSize();
    // The stream grabber belongs to the device, so m_stream must not be used from here on. The
    // parser and m_memory are all that the rest needs.
    m_device.reset();
    std::vector<uint8_t>& payload = m_memory.front();

    EXPECT_FALSE(m_parser->HasCRC());
    m_parser->AttachBuffer(payload.data(), size);
    EXPECT_EQ(Chunk("ChunkFrameID"), 1);
    EXPECT_TRUE(m_parser->CheckCRC());

    // One flipped bit leaves the chunks readable, so the parser still finds a checksum, but the
    // checksum no longer matches.
    payload[100] ^= 1;
    EXPECT_TRUE(m_parser->HasCRC());
    EXPECT_FALSE(m_parser->CheckCRC());

    EXPECT_THROWS_WITH(m_parser->AttachBuffer(payload.data(), 7), RuntimeException, "do not fit");
    // Here the damage hits the layout itself, so attaching fails altogether.
    payload.back() = 0xFF;
    EXPECT_THROWS_WITH(m_parser->AttachBuffer(payload.data(), size), RuntimeException, "do not fit");
    // A failed attach also lets go of the buffer attached before, so the parser is back in its
    // empty state.
    EXPECT_FALSE(m_parser->HasCRC());
    EXPECT_FALSE(m_parser->CheckCRC());
}

}  // namespace
}  // namespace Kovra::Test
