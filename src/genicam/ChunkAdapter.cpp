#include <cinttypes>
#include <vector>

#include <genicam/ChunkAdapter.h>

#include "genicam/OwnedNodeMap.h"
#include "genicam/PortNode.h"

namespace GenApi {
namespace {

std::shared_ptr<NodeGraph> GraphOf(INodeMap* nodeMap) {
    if (nodeMap == nullptr) {
        return std::make_shared<NodeGraph>();
    }
    const auto* const owned = dynamic_cast<OwnedNodeMap*>(nodeMap);
    if (owned == nullptr) {
        GENICAM_THROW(InvalidArgumentException, "A chunk adapter needs a node map from CNodeMapFactory.");
    }
    return owned->Graph();
}

const uint8_t* CheckedBuffer(const void* buffer, int64_t length) {
    if (buffer == nullptr || length < 0) {
        GENICAM_THROW(InvalidArgumentException, "The chunk buffer is null or has a negative length.");
    }
    return static_cast<const uint8_t*>(buffer);
}

}  // namespace

struct CChunkAdapter::Attachment {
    explicit Attachment(INodeMap* nodeMap) : graph(GraphOf(nodeMap)) {
        for (const auto& node : graph->Nodes()) {
            if (auto* const port = dynamic_cast<PortNode*>(node.get()); port != nullptr && port->ChunkId()) {
                ports.push_back(port);
            }
        }
        origins.assign(ports.begin(), ports.end());
    }

    /// Takes all chunks from the ports, as yet unannounced.
    void Reset(const uint8_t* newBuffer, int64_t newLength) {
        for (PortNode* port : ports) {
            port->AttachedChunk() = {};
        }
        buffer = newBuffer;
        length = newLength;
        statistics = {static_cast<int>(ports.size()), 0, 0};
    }

    /// One change of all ports, so that a node that depends on several hears of it once.
    void Announce() { graph->Spread(origins); }

    void Detach() {
        const Operation operation(*graph);
        if (buffer != nullptr) {
            Reset(nullptr, 0);
            Announce();
        }
    }

    const std::shared_ptr<NodeGraph> graph;
    std::vector<PortNode*> ports;
    std::vector<BaseNode*> origins;

    // Guarded by the graph's lock.
    const uint8_t* buffer = nullptr;
    int64_t length = 0;
    AttachStatistics_t statistics;
};

CChunkAdapter::CChunkAdapter(INodeMap* nodeMap) : m_attachment(std::make_unique<Attachment>(nodeMap)) {}

CChunkAdapter::~CChunkAdapter() {
    try {
        m_attachment->Detach();
    } catch (...) {
        // Only a callback can fail, and the buffer is detached by then.
    }
}

void CChunkAdapter::AttachBuffer(const void* buffer, int64_t length, AttachStatistics_t* statistics) {
    Attachment& attachment = *m_attachment;
    const Operation operation(*attachment.graph);
    attachment.Reset(CheckedBuffer(buffer, length), length);
    try {
        FindChunks(attachment.buffer, length);
    } catch (...) {
        attachment.Detach();
        throw;
    }
    if (statistics != nullptr) {
        *statistics = attachment.statistics;
    }
    attachment.Announce();
}

void CChunkAdapter::BindChunk(uint64_t chunkId, int64_t offset, int64_t length) {
    Attachment& attachment = *m_attachment;
    if (offset < 0 || length < 0 || length > attachment.length - offset) {
        GENICAM_THROW(OutOfRangeException,
                      "Chunk 0x%" PRIX64 " of %" PRId64 " bytes at offset %" PRId64
                      " lies outside the buffer of %" PRId64 " bytes.",
                      chunkId, length, offset, attachment.length);
    }
    bool bound = false;
    for (PortNode* port : attachment.ports) {
        if (port->ChunkId() == chunkId) {
            port->AttachedChunk() = {attachment.buffer, offset, length};
            bound = true;
        }
    }
    ++attachment.statistics.NumChunks;
    attachment.statistics.NumAttachedChunks += bound ? 1 : 0;
}

void CChunkAdapter::DetachBuffer() { m_attachment->Detach(); }

void CChunkAdapter::UpdateBuffer(const void* buffer) {
    Attachment& attachment = *m_attachment;
    const Operation operation(*attachment.graph);
    if (attachment.buffer == nullptr) {
        GENICAM_THROW(LogicalErrorException, "The chunk adapter has no buffer to update.");
    }
    attachment.buffer = CheckedBuffer(buffer, attachment.length);
    for (PortNode* port : attachment.ports) {
        if (PortNode::Chunk& chunk = port->AttachedChunk(); chunk.buffer != nullptr) {
            chunk.buffer = attachment.buffer;
        }
    }
    attachment.Announce();
}

}  // namespace GenApi
