#pragma once

/// \file
/// The chunks of a payload, little-endian, as Payload.cpp writes them and descriptions/Chunks.xml shows them. Each is
/// followed by a trailer, so a parser finds them by walking back from the end of the payload to the image.

#include <cstddef>
#include <cstdint>

#include <boost/crc.hpp>

namespace Kovra::Emulator {

struct ChunkTrailer {
    uint32_t id;
    uint32_t length;  ///< Of the chunk, without the trailer.
};

inline constexpr uint32_t kImageChunkId = 0xC0DE0001;

struct FrameChunk {
    static constexpr uint32_t kId = 0xC0DE0002;
    uint64_t blockId;
    uint64_t timestamp;
};

struct GeometryChunk {
    static constexpr uint32_t kId = 0xC0DE0003;
    uint32_t width;
    uint32_t height;
    uint32_t stride;
    int32_t pixelType;
};

/// Comes last, and covers all that is before it.
struct ChecksumChunk {
    static constexpr uint32_t kId = 0xC0DE0004;
    uint32_t crc;
};

/// What a chunk adds to the payload.
template <class Chunk>
inline constexpr size_t kSizeWithTrailer = sizeof(Chunk) + sizeof(ChunkTrailer);

inline uint32_t Crc16(const void* data, size_t size) {
    boost::crc_xmodem_t crc;
    crc.process_bytes(data, size);
    return crc.checksum();
}

}  // namespace Kovra::Emulator
