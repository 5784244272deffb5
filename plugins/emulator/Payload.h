#pragma once

/// \file
/// What the camera writes into a buffer:
///
///     [GenDC descriptor]  pixels  [trailer  frame chunk, trailer  geometry chunk, trailer  checksum chunk, trailer]
///
/// The descriptor is there with GenDCStreamingMode, the rest (see Chunks.h) with ChunkModeActive.
///
/// The pixels are a diagonal ramp that moves from image to image: byte x of line y is (x + y + block ID) modulo 256.
/// The first eight bytes hold the block ID itself, so no two images of a camera are alike.

#include <cstddef>
#include <cstdint>

#include <kovra/PixelType.h>
#include <kovra/Result.h>

namespace Kovra::Emulator {

/// The limits of width and height.
inline constexpr uint32_t kMinImageSide = 8;
inline constexpr uint32_t kMaxImageSide = 4096;

/// The settings that decide the size and the layout of a payload.
struct ImageFormat {
    uint32_t width = 640;
    uint32_t height = 480;
    EPixelType pixelType = PixelType_Mono8;
    bool hasChunks = false;
    bool isGenDC = false;

    bool operator==(const ImageFormat&) const = default;

    /// Whether the camera can take such images. All that follows relies on it.
    bool IsSupported() const;

    size_t Stride() const;
    size_t ImageSize() const { return Stride() * height; }
    size_t PayloadSize() const;
};

/// One exposure.
struct Frame {
    ImageFormat format;
    uint64_t blockId = 0;
    uint64_t timestamp = 0;  ///< In nanoseconds of the monotonic clock.
};

/// Writes the frame's PayloadSize() bytes. \p buffer need not be aligned.
void WritePayload(const Frame& frame, void* buffer);

/// Fills in what a grab record says about the payload of \p frame.
void DescribePayload(const Frame& frame, GrabResultFields& fields);

}  // namespace Kovra::Emulator
