/*
 * Finds the chunks of a payload from its end backwards, binds them to the nodes of a node map, and
 * checks the payload against its checksum chunk.
 */
#include "ChunkParser.h"

#include <cstring>
#include <utility>

#include "Chunks.h"

namespace Kovra::Emulator {
namespace {

class TrailerWalker final : public GenApi::CChunkAdapter {
public:
    explicit TrailerWalker(GenApi::INodeMap* nodeMap) : CChunkAdapter(nodeMap) {}

private:
    // The lengths come from outside, so none is trusted.
    void FindChunks(const uint8_t* buffer, int64_t length) override {
        // With 100 bytes, the last trailer starts at 92; if it gives a length of 4, its chunk
        // starts at 88, where the trailer before it ends. Even an empty chunk moves the position
        // by 8, so the loop ends.
        for (int64_t position = length; position > 0;) {
            ChunkTrailer trailer{};
            StepBack(position, sizeof(trailer));
            std::memcpy(&trailer, buffer + position, sizeof(trailer));
            StepBack(position, trailer.length);
            BindChunk(trailer.id, position, trailer.length);
        }
    }

    static void StepBack(int64_t& position, int64_t distance) {
        if (distance > position) {
            GENICAM_THROW(RuntimeException, "The chunk trailers do not fit the payload.");
        }
        position -= distance;
    }
};

}  // namespace

ChunkParser::ChunkParser(CKovraPowerNodeMapPtr nodeMap)
    : CChunkParser(new TrailerWalker(nodeMap.Get())),
      m_nodeMap(std::move(nodeMap)),
      m_checksum(m_nodeMap->GetNode("ChunkPayloadCRC16")) {}

bool ChunkParser::CheckCRC() const {
    // Leaves out the checksum chunk and its trailer, 4 + 8 bytes: of 1012 bytes, 1000 are covered.
    // A shorter payload gives a negative number, which must not reach the cast to size_t.
    const int64_t covered = m_buffer.GetSize() - int64_t{kSizeWithTrailer<ChecksumChunk>};
    return HasCRC() && covered >= 0 && Crc16(&m_buffer, static_cast<size_t>(covered)) == m_checksum->GetValue();
}

}  // namespace Kovra::Emulator
