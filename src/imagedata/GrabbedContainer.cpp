/*
 * Describes a grab as a GenDC container without copying its pixels. A GenDC payload is used with
 * its own descriptor once that is found to be supported; for a plain image, or for chunk data with
 * a defined pixel type, a small descriptor is written and pointed at the image in the grab buffer.
 * Failed grabs give empty content, and payloads that cannot be described throw. Content made from
 * a CGrabResultPtr keeps that pointer; content made from a bare GrabResult does not, so the buffer
 * must outlive it.
 */
#include "imagedata/GrabbedContainer.h"

#include <algorithm>
#include <array>
#include <optional>

#include <genicam/Exception.h>

#include "imagedata/GenDCValidation.h"
#include "imagedata/GrabResultDataImpl.h"

namespace Kovra {
namespace {

using namespace GenDC;

/// The fields in which a result may differ from the stream grabber's record.
struct ImageFormat {
    EPixelType pixelType;
    uint32_t width;
    uint32_t height;
    uint32_t offsetX;
    uint32_t offsetY;
    uint32_t paddingX;
    uint32_t paddingY;
};

/// Where a stream grabber does not tell the buffer's size, only the payload is known to exist.
Bytes BufferOf(const GrabResult& grabResult) {
    if (grabResult.Buffer() == nullptr) {
        return {};
    }
    // A negative payload size counts as 0, so without a buffer size the span is empty.
    const auto payloadSize = static_cast<size_t>(std::max<int64_t>(grabResult.GetPayloadSize(), 0));
    return {static_cast<const std::byte*>(grabResult.Buffer()),
            grabResult.GetBufferSize() != 0 ? grabResult.GetBufferSize() : payloadSize};
}

[[noreturn]] void ThrowInvalidPayload() { GENICAM_THROW(RuntimeException, "Invalid payload data"); }

// Throws where the payload claims more than the buffer has: 5000 bytes in a buffer of 4096 are
// refused. For a buffer of unknown size, BufferOf answers with the payload size itself, and the
// check passes.
Bytes PayloadOf(const GrabResult& grabResult) {
    const Bytes buffer = BufferOf(grabResult);
    if (grabResult.GetPayloadSize() < 0 || grabResult.GetPayloadSize_t() > buffer.size()) {
        ThrowInvalidPayload();
    }
    return buffer.first(grabResult.GetPayloadSize_t());
}

// Each chunk is followed by a trailer of its identifier and its length, so chunks are found from the last to the first.
constexpr size_t kTrailerSize = 8;
constexpr Field<uint32_t> kTrailerLength{4};

// Needs a payload of more than 8 bytes, or the first subtraction wraps. Take a 1000-byte image and
// a 24-byte chunk, each with its trailer, 1040 bytes in all: the trailer at 1032 says 24, the step
// back of 24 + 8 leads to the trailer at 1000, which says 1000, and nothing is left in front of
// that chunk. A length that reaches past the payload's start gives nullopt.
std::optional<uint32_t> FindFirstChunkLength(Bytes payload, std::endian byteOrder) {
    size_t trailer = payload.size() - kTrailerSize;
    while (true) {
        const uint32_t word = HeaderView(payload).At(trailer).Get(kTrailerLength);
        const uint32_t length = byteOrder == std::endian::native ? word : __builtin_bswap32(word);
        if (length > trailer) {
            return std::nullopt;
        }
        // Up to 8 bytes in front cannot hold another trailer with data before it, so this chunk
        // counts as the first. Past this test the subtraction below cannot wrap, and each round
        // moves back by at least 8 bytes, which ends the loop.
        if (trailer - length <= kTrailerSize) {
            return length;
        }
        trailer -= length + kTrailerSize;
    }
}

/// The image is the first chunk. The byte order of the trailers depends on the transport layer, which we do not know.
size_t ComputeImageSizeFromChunkTrailers(Bytes payload) {
    // There is no room for a trailer with data before it; the caller then describes an empty
    // image.
    if (payload.size() <= kTrailerSize) {
        return 0;
    }
    // Big endian is tried only if the little-endian lengths do not fit the payload. A length of 24
    // read in the wrong order is 402653184, which overshoots any payload of ordinary size.
    for (const std::endian byteOrder : {std::endian::little, std::endian::big}) {
        if (const std::optional<uint32_t> length = FindFirstChunkLength(payload, byteOrder)) {
            return *length;
        }
    }
    ThrowInvalidPayload();
}

// The descriptor of a plain image: a container of one component of one part.
constexpr uint32_t kComponentStart = 64;
constexpr uint32_t kPartStart = 120;
// Each header ends where the next one starts: 64 bytes for the container, 56 for the component and
// 56 for the part make 176. The header sizes written below are differences of these constants.
constexpr uint32_t kImageDescriptorSize = 176;

void WriteContainerHeader(HeaderWriter header, uint64_t dataOffset, uint64_t dataSize) {
    using namespace Container;
    header.Set(kSignature, kSignatureValue);
    header.Set(kVersionMajor, 1);
    header.Set(kVersionMinor, 1);
    header.Set(kHeaderType, kType);
    header.Set(kHeaderSize, kComponentStart);
    header.Set(kDataSize, dataSize);
    header.Set(kDataOffset, dataOffset);
    header.Set(kDescriptorSize, kImageDescriptorSize);
    header.Set(kComponentCount, 1);
    header.Set(kComponentOffsets[0], kComponentStart);
}

void WriteComponentHeader(HeaderWriter header, const ImageFormat& format, uint64_t timeStamp) {
    using namespace Component;
    header.Set(kHeaderType, kType);
    header.Set(kHeaderSize, kPartStart - kComponentStart);
    header.Set(kOffsetX, format.offsetX);
    header.Set(kOffsetY, format.offsetY);
    // Clears the top bit, so the stored time stamp is not negative when read as a signed number.
    header.Set(kTimeStamp, timeStamp & INT64_MAX);
    header.Set(kTypeId, ComponentType_Intensity);
    header.Set(kFormat, format.pixelType);
    header.Set(kPartCount, 1);
    header.Set(kPartOffsets[0], kPartStart);
}

void WritePartHeader(HeaderWriter header, const ImageFormat& format, uint64_t dataOffset, uint64_t dataSize) {
    using namespace Part;
    header.Set(kHeaderType, kType2D);
    header.Set(kHeaderSize, kImageDescriptorSize - kPartStart);
    header.Set(kFormat, format.pixelType);
    header.Set(kFlowOffset, dataOffset);
    header.Set(kDataSize, dataSize);
    header.Set(kDataOffset, dataOffset);
    header.Set(kSizeX, format.width);
    header.Set(kSizeY, format.height);
    header.Set(kPaddingX, static_cast<uint16_t>(format.paddingX));
    header.Set(kPaddingY, static_cast<uint16_t>(format.paddingY));
}

ContainerContent DescribeImage(Bytes image, const ImageFormat& format, uint64_t timeStamp) {
    // The array starts out zeroed, so fields that the writers below do not set read as 0.
    auto bytes = std::make_shared<std::array<std::byte, kImageDescriptorSize>>();
    const HeaderWriter header(*bytes);
    // The image stays in the grab buffer, so its offset is worked out from the two addresses and
    // holds only while neither moves. The returned content shares the array instead of copying it,
    // which keeps its address.
    const uint64_t dataOffset = DataOffset(bytes->data(), image.data());
    WriteContainerHeader(header, dataOffset, image.size());
    WriteComponentHeader(header.At(kComponentStart), format, timeStamp);
    WritePartHeader(header.At(kPartStart), format, dataOffset, image.size());

    // GenDC has no valid form for an image of pixel type 0.
    const Descriptor descriptor(*bytes, image);
    return {ValidateGenDCDescriptor(descriptor) ? descriptor : Descriptor(), {}, std::move(bytes)};
}

ContainerContent UseGenDCPayload(const GrabResult& grabResult) {
    const Descriptor descriptor(DescriptorBytesOf(grabResult), BufferOf(grabResult));
    if (!IsSupportedGenDcContainer(descriptor)) {
        GENICAM_THROW(InvalidArgumentException, "Invalid data in GrabResult");
    }
    return {descriptor, {}, {}};
}

ContainerContent DescribePayload(const GrabResult& grabResult, const ImageFormat& format) {
    const EPayloadType payloadType = grabResult.GetPayloadType();
    if (payloadType == PayloadType_GenDC) {
        return UseGenDCPayload(grabResult);
    }
    if (payloadType == PayloadType_Image) {
        return DescribeImage(PayloadOf(grabResult), format, grabResult.GetTimeStamp());
    }
    // Chunk data without a pixel type has no image to describe and goes on to the throw below.
    if (payloadType == PayloadType_ChunkData && format.pixelType != PixelType_Undefined) {
        const Bytes payload = PayloadOf(grabResult);
        return DescribeImage(payload.first(ComputeImageSizeFromChunkTrailers(payload)), format,
                             grabResult.GetTimeStamp());
    }
    GENICAM_THROW(InvalidArgumentException, "Unsupported payload type");
}

}  // namespace

ContainerContent InitFromGrabResult(const CGrabResultPtr& grabResult) {
    if (!grabResult || !grabResult->GrabSucceeded()) {
        return {};
    }
    // The format comes from the record's own fields, which may have been corrected; the buffer and
    // the payload come from the raw grab record.
    const GrabResultDataRecord& record = grabResult->GetGrabResultDataImpl().Record();
    ContainerContent content =
        DescribePayload(record.grabResult, {record.pixelType, record.width, record.height, record.offsetX,
                                            record.offsetY, record.paddingX, record.paddingY});
    content.grabResult = grabResult;
    return content;
}

ContainerContent InitFromGrabResult(const GrabResult& grabResult) {
    if (!grabResult.Succeeded()) {
        return {};
    }
    const GrabResultFields& fields = grabResult.Fields();
    // Keeps the bits of a negative value, so -1 becomes 4294967295, unlike GrabResultDataRecord,
    // which makes it 0.
    const auto bits = [](int32_t value) { return static_cast<uint32_t>(value); };
    return DescribePayload(grabResult, {fields.pixelType, bits(fields.sizeX), bits(fields.sizeY), bits(fields.offsetX),
                                        bits(fields.offsetY), bits(fields.paddingX), bits(fields.paddingY)});
}

// Descriptor bytes that were delivered apart from the buffer take precedence over the buffer's
// start.
Bytes DescriptorBytesOf(const GrabResult& grabResult) {
    const CSharedByteBuffer& apart = grabResult.Fields().descriptorBytes;
    return apart.GetSize() != 0 ? std::as_bytes(std::span(apart.GetBuffer(), apart.GetSize())) : BufferOf(grabResult);
}

// With a buffer size of 4096, a payload of 1000 gives 1000, while payloads of 5000 and of -1 both
// give 4096.
size_t KnownDataSize(const GrabResult& grabResult) {
    const size_t bufferSize = BufferOf(grabResult).size();
    return grabResult.GetPayloadSize() < 0 ? bufferSize : std::min(bufferSize, grabResult.GetPayloadSize_t());
}

}  // namespace Kovra
