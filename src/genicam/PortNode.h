#pragma once

#include <cstdint>
#include <optional>

#include <genicam/Port.h>

#include "genicam/BaseNode.h"

namespace GenApi {

/// The kind Port: the way to a connected port or, with a ChunkID, to a chunk of an attached buffer.
class PortNode final : public BaseNode, public IPort {
public:
    /// Where a chunk lies. The buffer is null while the port has none.
    struct Chunk {
        const uint8_t* buffer = nullptr;
        int64_t offset = 0;
        int64_t length = 0;
    };

    using BaseNode::BaseNode;

    void Read(void* buffer, int64_t address, int64_t length) override;
    /// Any register may lie at that address, so this counts as a change of all of them.
    void Write(const void* buffer, int64_t address, int64_t length) override;

    bool Configure(const Property& property) override;
    void Complete() override { FollowOutsideAccess(); }

    /// The transfers of a register, which answers for the access mode and for announcing the change.
    void ReadBytes(void* buffer, int64_t address, int64_t length);
    void WriteBytes(const void* buffer, int64_t address, int64_t length);

    void Connect(IPort* port);
    const std::optional<uint64_t>& ChunkId() const { return m_chunkId; }
    /// Whoever changes it announces that.
    Chunk& AttachedChunk() { return m_chunk; }

private:
    EAccessMode OutsideAccess() const override;
    IPort& Connected() const;
    void CheckBuffer(const void* buffer, int64_t length) const;

    std::optional<uint64_t> m_chunkId;

    // Guarded by the graph's lock.
    IPort* m_port = nullptr;
    Chunk m_chunk;
};

}  // namespace GenApi
