/*
 * Moves a reusable result between two states: filled with one grab's record, buffer and numbers,
 * then cleared so that it can be filled again. Clear hands back the buffer that Fill took, while
 * the chunk parser and its image nodes stay for the next grab. Self turns the weak reference that
 * Fill stored back into a strong one.
 */
#include "imagedata/GrabResultDataImpl.h"

#include <utility>

#include "imagedata/GrabResultPtrImpl.h"
#include "runtime/FailedSteps.h"

namespace Kovra {

void CGrabResultDataImpl::Destroy(CGrabResultData* result) {
    if (result != nullptr) {
        result->Destroy();
    }
}

void CGrabResultDataImpl::AttachChunkParserToResult(std::shared_ptr<ISelfReliantChunkParser> parser) {
    // The nodes come from the old parser's node map, so they are reset before the assignment can
    // release that parser.
    m_chunkImageNodes.Reset();
    m_chunkParser = std::move(parser);
    if (m_chunkParser) {
        m_chunkImageNodes.Attach(m_chunkParser->GetChunkDataNodeMap());
    }
}

void CGrabResultDataImpl::Fill(const GrabResult& grabResult, std::shared_ptr<CBufferData> buffer,
                               const GrabResultNumbers& numbers, const std::shared_ptr<CGrabResultData>& self) {
    m_record.Assign(grabResult);
    m_buffer = std::move(buffer);
    m_numbers = numbers;
    m_self = self;
}

std::shared_ptr<CBufferData> CGrabResultDataImpl::Clear() noexcept {
    m_numbers = {};
    // Copied, not moved, so that the error text keeps its memory.
    const GrabResultDataRecord fresh;
    m_record = fresh;
    if (m_chunkParser) {
        RunGuarded<LogCategory::kInstantCamera>("detaching buffer from chunk parser",
                                                [this] { m_chunkParser->DetachBuffer(); });
    }
    m_self.reset();
    // The move leaves m_buffer empty, so a second Clear returns null.
    return std::move(m_buffer);
}

GenApi::INodeMap& CGrabResultDataImpl::ChunkNodeMap() {
    if (GenApi::INodeMap* const nodeMap = m_chunkParser ? m_chunkParser->GetChunkDataNodeMap() : nullptr) {
        return *nodeMap;
    }
    // Several threads may ask at once; call_once lets one of them build the map while the others
    // wait.
    std::call_once(m_emptyNodeMapMade, [this] { m_emptyNodeMap.Reset(GenApi::CNodeMapFactory::CreateEmptyNodeMap()); });
    return *m_emptyNodeMap;
}

CGrabResultPtr CGrabResultDataImpl::Self() const {
    CGrabResultPtr self;
    self = CGrabResultPtrImpl(m_self.lock());
    return self;
}

}  // namespace Kovra
