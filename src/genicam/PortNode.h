#pragma once

#include <cstdint>
#include <optional>

#include <genicam/Port.h>

#include "genicam/BaseNode.h"

namespace GenApi {

/// The kind Port: the way to a connected port or, with a ChunkID, to a chunk of an attached buffer.
class PortNode final : public BaseNode, public IPort {
public:
    using BaseNode::BaseNode;

    void Read(void* buffer, int64_t address, int64_t length) override;
    /// Any register may lie at that address, so this counts as a change of all of them.
    void Write(const void* buffer, int64_t address, int64_t length) override;

    bool Configure(const Property& property) override;
    void Complete() override { FollowOutsideAccess(); }

    /// The transfers of a register, which answers for the access mode and for announcing the change. A transfer of no
    /// bytes never reaches the connected port, which may well copy with memcpy, undefined for a null buffer.
    void ReadBytes(void* buffer, int64_t address, int64_t length);
    void WriteBytes(const void* buffer, int64_t address, int64_t length);

    void Connect(IPort* port);
    const std::optional<uint64_t>& ChunkId() const { return m_chunkId; }
    /// Whether the registers behind the port hold their words in the other byte order than they declare.
    bool SwapsEndianess() const { return m_swapsEndianess; }
    /// Null takes the chunk away. The caller announces the change.
    void ShowChunk(const uint8_t* chunk, int64_t length) {
        m_chunk = chunk;
        m_chunkLength = length;
    }

private:
    EAccessMode OutsideAccess() const override;
    IPort& Connected() const;
    void CheckBuffer(const void* buffer, int64_t length) const;

    std::optional<uint64_t> m_chunkId;
    bool m_swapsEndianess = false;

    // Guarded by the graph's lock; unchecked, for the reason given in BaseNode.
    IPort* m_port = nullptr;
    const uint8_t* m_chunk = nullptr;
    int64_t m_chunkLength = 0;
};

}  // namespace GenApi
