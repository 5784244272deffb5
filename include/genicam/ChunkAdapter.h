#pragma once

#include <cstdint>
#include <memory>

#include <genicam/Export.h>
#include <genicam/NodeMap.h>

namespace GenApi {

/// What attaching a buffer came to.
struct AttachStatistics_t {
    int NumChunkPorts = 0;      ///< Port nodes with a ChunkID in the map
    int NumChunks = 0;          ///< chunks in the buffer
    int NumAttachedChunks = 0;  ///< those of them for which the map has a port
};

/// Shows the chunks of a buffer through the chunk ports of a node map: the Port nodes that have a ChunkID. A chunk
/// port is read-only, its address 0 is the chunk's first byte, and it is not available while it has no chunk.
/// A derived class knows the layout of the buffer. Attaching and detaching take the map's lock, fire the callbacks
/// of the chunk nodes, and allocate nothing. Of several adapters on one map, the last one to act decides.
class KOVRA_API CChunkAdapter {
public:
    /// Detaches. The adapter and its map may be destroyed in either order.
    virtual ~CChunkAdapter();
    CChunkAdapter(const CChunkAdapter&) = delete;
    CChunkAdapter& operator=(const CChunkAdapter&) = delete;

    /// Replaces the attached buffer. \p buffer is not copied, and must stay valid until it is detached.
    /// If FindChunks or a callback throws, nothing is attached.
    /// \throws InvalidArgumentException for a null buffer or a negative length.
    virtual void AttachBuffer(const void* buffer, int64_t length, AttachStatistics_t* statistics = nullptr);

    /// Does nothing if no buffer is attached.
    virtual void DetachBuffer();

    /// Moves on to a buffer with the same layout as the attached one.
    /// \throws LogicalErrorException if none is attached, InvalidArgumentException for null.
    virtual void UpdateBuffer(const void* buffer);

protected:
    /// A null \p nodeMap is as good as one without chunk ports.
    /// \throws InvalidArgumentException for a map that does not come from CNodeMapFactory.
    explicit CChunkAdapter(INodeMap* nodeMap = nullptr);

    /// Called by AttachBuffer: walks the buffer and calls BindChunk for each chunk.
    virtual void FindChunks(const uint8_t* buffer, int64_t length) = 0;

    /// Hands the \p length bytes at \p offset in the buffer to the ports with that ChunkID, if any.
    /// \throws OutOfRangeException if they do not lie within the buffer.
    void BindChunk(uint64_t chunkId, int64_t offset, int64_t length);

private:
    struct Attachment;
    std::unique_ptr<Attachment> m_attachment;
};

}  // namespace GenApi
