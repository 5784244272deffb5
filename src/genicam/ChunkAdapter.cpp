#include <cinttypes>
#include <optional>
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
    struct Extent {
        int64_t offset;
        int64_t length;
    };

    /// The adapter keeps its own record of where the chunks lie, as another one may use the same ports meanwhile.
    struct Binding {
        PortNode* port;
        std::optional<Extent> extent;
    };

    explicit Attachment(INodeMap* nodeMap) : graph(GraphOf(nodeMap)) {
        for (const auto& node : graph->Nodes()) {
            if (auto* const port = dynamic_cast<PortNode*>(node); port != nullptr && port->ChunkId()) {
                bindings.push_back({port, std::nullopt});
                origins.push_back(port);
            }
        }
    }

    /// Forgets all chunks; the ports do not learn of it yet.
    void Reset(const uint8_t* newBuffer, int64_t newLength) {
        for (Binding& binding : bindings) {
            binding.extent.reset();
        }
        buffer = newBuffer;
        length = newLength;
        statistics = {static_cast<int>(bindings.size()), 0, 0};
    }

    /// One change of all ports, so that a node that depends on several hears of it once.
    void Publish() KOVRA_REQUIRES(graph->Lock()) {
        for (const Binding& binding : bindings) {
            binding.port->ShowChunk(binding.extent ? buffer + binding.extent->offset : nullptr,
                                    binding.extent ? binding.extent->length : 0);
        }
        graph->Spread(origins);
    }

    void Detach() {
        const Operation operation(*graph);
        if (buffer != nullptr) {
            Reset(nullptr, 0);
            Publish();
        }
    }

    void DetachQuietly() noexcept {
        try {
            Detach();
        } catch (...) {
            // Only a callback can fail, and the buffer is detached by then.
        }
    }

    const std::shared_ptr<NodeGraph> graph;
    std::vector<BaseNode*> origins;

    // Guarded by the graph's lock. Unchecked: FindChunks, which a derived class writes, binds them within the
    // operation.
    std::vector<Binding> bindings;
    const uint8_t* buffer = nullptr;
    int64_t length = 0;
    AttachStatistics_t statistics;
};

CChunkAdapter::CChunkAdapter(INodeMap* nodeMap) : m_attachment(std::make_unique<Attachment>(nodeMap)) {}

CChunkAdapter::~CChunkAdapter() { m_attachment->DetachQuietly(); }

void CChunkAdapter::AttachBuffer(const void* buffer, int64_t length, AttachStatistics_t* statistics) {
    Attachment& attachment = *m_attachment;
    const uint8_t* const bytes = CheckedBuffer(buffer, length);
    try {
        const Operation operation(*attachment.graph);
        attachment.Reset(bytes, length);
        FindChunks(bytes, length);
        if (statistics != nullptr) {
            *statistics = attachment.statistics;
        }
        attachment.Publish();
    } catch (...) {
        // Also after a callback's exception: a caller that sees a failure will not detach before it frees the buffer.
        attachment.DetachQuietly();
        throw;
    }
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
    for (Attachment::Binding& binding : attachment.bindings) {
        if (binding.port->ChunkId() == chunkId) {
            binding.extent = {offset, length};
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
    attachment.Publish();
}

}  // namespace GenApi
