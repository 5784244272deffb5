#include <genicam/Exception.h>
#include <kovra/ChunkParser.h>

namespace Kovra {
namespace {

[[noreturn]] void ThrowNotSelfReliant() {
    GENICAM_THROW(RuntimeException, "This is object is not a self-reliant chunk parser.");
}

}  // namespace

CChunkParser::CChunkParser(GenApi::CChunkAdapter* adapter) : m_adapter(adapter) {
    if (adapter == nullptr) {
        GENICAM_THROW(InvalidArgumentException, "A chunk parser needs a chunk adapter.");
    }
}

CChunkParser::~CChunkParser() {
    try {
        CChunkParser::DetachBuffer();
    } catch (...) {
        // Nobody is left to tell, and the adapter must go all the same.
    }
}

void CChunkParser::AttachBuffer(const void* buffer, int64_t length, GenApi::AttachStatistics_t* statistics) {
    m_adapter->AttachBuffer(buffer, length, statistics);
    m_buffer = CBuffer(buffer, length);
    m_isAttached = true;
}

void CChunkParser::DetachBuffer() {
    if (m_isAttached) {
        m_adapter->DetachBuffer();
        m_buffer = CBuffer(nullptr, 0);
        m_isAttached = false;
    }
}

void CChunkParser::UpdateBuffer(const void* buffer) {
    if (!m_isAttached) {
        GENICAM_THROW(LogicalErrorException, "No buffer attached.");
    }
    m_adapter->UpdateBuffer(buffer);
    m_buffer = CBuffer(buffer, m_buffer.GetSize());
}

GenApi::INodeMap* CChunkParser::GetChunkDataNodeMap() { ThrowNotSelfReliant(); }

void CChunkParser::Destroy() { ThrowNotSelfReliant(); }

}  // namespace Kovra
