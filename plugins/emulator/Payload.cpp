#include "Payload.h"

#include <array>
#include <bit>
#include <cstring>

#include "Chunks.h"
#include "GenDCDescriptor.h"

namespace Kovra::Emulator {
namespace {

static_assert(std::endian::native == std::endian::little, "Records are copied to the payload as they lie in memory.");

constexpr size_t kRampPeriod = 256;
constexpr size_t kMaxBytesPerPixel = 3;

// Every line of every image is a window on this, which makes drawing as fast as copying.
constexpr auto kRamp = [] {
    std::array<uint8_t, kMaxImageSide * kMaxBytesPerPixel + kRampPeriod> ramp{};
    for (size_t i = 0; i < ramp.size(); ++i) {
        ramp[i] = static_cast<uint8_t>(i);
    }
    return ramp;
}();

// Each of the following returns the end of what it has written.

template <class Record>
uint8_t* Write(const Record& record, uint8_t* out) {
    std::memcpy(out, &record, sizeof(record));
    return out + sizeof(record);
}

template <class Chunk>
uint8_t* WriteChunk(const Chunk& chunk, uint8_t* out) {
    return Write(ChunkTrailer{Chunk::kId, sizeof(chunk)}, Write(chunk, out));
}

uint8_t* WriteDescriptor(const Frame& frame, uint8_t* out) {
    GenDCDescriptor descriptor{};
    descriptor.container.id = frame.blockId;
    descriptor.container.dataSize = descriptor.part.dataSize = frame.format.ImageSize();
    descriptor.component.timestamp = frame.timestamp;
    descriptor.component.format = descriptor.part.format = frame.format.pixelType;
    descriptor.part.sizeX = frame.format.width;
    descriptor.part.sizeY = frame.format.height;
    return Write(descriptor, out);
}

uint8_t* WritePixels(const Frame& frame, uint8_t* out) {
    const size_t stride = frame.format.Stride();
    for (size_t y = 0; y < frame.format.height; ++y) {
        std::memcpy(out + y * stride, &kRamp[(y + frame.blockId) % kRampPeriod], stride);
    }
    Write(frame.blockId, out);
    return out + frame.format.ImageSize();
}

uint8_t* WriteChunks(const Frame& frame, const uint8_t* payload, uint8_t* out) {
    const ImageFormat& format = frame.format;
    const auto stride = static_cast<uint32_t>(format.Stride());
    out = Write(ChunkTrailer{kImageChunkId, static_cast<uint32_t>(out - payload)}, out);
    out = WriteChunk(FrameChunk{frame.blockId, frame.timestamp}, out);
    out = WriteChunk(GeometryChunk{format.width, format.height, stride, format.pixelType}, out);
    return WriteChunk(ChecksumChunk{Crc16(payload, static_cast<size_t>(out - payload))}, out);
}

}  // namespace

bool ImageFormat::IsSupported() const {
    const auto fits = [](uint32_t side) { return side >= kMinImageSide && side <= kMaxImageSide; };
    return fits(width) && fits(height) &&
           (pixelType == PixelType_Mono8 || pixelType == PixelType_Mono16 || pixelType == PixelType_RGB8Packed);
}

size_t ImageFormat::Stride() const { return size_t{width} * BitPerPixel(pixelType) / 8; }

size_t ImageFormat::PayloadSize() const {
    constexpr size_t kChunksSize = sizeof(ChunkTrailer) + kSizeWithTrailer<FrameChunk> +
                                   kSizeWithTrailer<GeometryChunk> + kSizeWithTrailer<ChecksumChunk>;
    return (isGenDC ? sizeof(GenDCDescriptor) : 0) + ImageSize() + (hasChunks ? kChunksSize : 0);
}

void WritePayload(const Frame& frame, void* buffer) {
    auto* const payload = static_cast<uint8_t*>(buffer);
    uint8_t* const pixels = frame.format.isGenDC ? WriteDescriptor(frame, payload) : payload;
    uint8_t* const chunks = WritePixels(frame, pixels);
    if (frame.format.hasChunks) {
        WriteChunks(frame, payload, chunks);
    }
}

void DescribePayload(const Frame& frame, GrabResultFields& fields) {
    const ImageFormat& format = frame.format;
    fields.payloadSize = static_cast<int64_t>(format.PayloadSize());
    fields.hasChunkData = format.hasChunks;
    if (format.isGenDC) {
        // The buffer does not begin with pixels, so it is for the descriptor alone to speak of an image.
        fields.payloadType = PayloadType_GenDC;
        return;
    }
    fields.payloadType = format.hasChunks ? PayloadType_ChunkData : PayloadType_Image;
    fields.pixelType = format.pixelType;
    fields.sizeX = static_cast<int32_t>(format.width);
    fields.sizeY = static_cast<int32_t>(format.height);
    fields.offsetX = fields.offsetY = fields.paddingX = fields.paddingY = 0;
}

}  // namespace Kovra::Emulator
