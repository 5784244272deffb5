#pragma once

#include <cstdint>
#include <memory>
#include <mutex>

#include <genicam/NodeMap.h>
#include <kovra/ChunkParser.h>
#include <kovra/GrabResultData.h>
#include <kovra/GrabResultPtr.h>
#include <kovra/Result.h>
#include <kovra/internal/KovraPowerNodeMap.h>

#include "imagedata/ChunkImageNodes.h"
#include "imagedata/GrabResultDataRecord.h"

namespace Kovra {

class CBufferData;

/// What the camera adds to a stream grabber's record.
struct GrabResultNumbers {
    intptr_t cameraContext = 0;
    int64_t id = 0;
    int64_t imageNumber = 0;
    int64_t skippedImages = 0;
    intptr_t bufferContext = 0;
};

/// The state of a CGrabResultData, and the camera's access to it. It is changed only while no client can reach the
/// result, and so needs no lock.
class CGrabResultDataImpl {
public:
    /// Disposes of a result through its own Destroy. Does nothing for null.
    static void Destroy(CGrabResultData* result);

    /// Gives the result its own parser, which it keeps through every Clear. Null takes it away.
    void AttachChunkParserToResult(std::shared_ptr<ISelfReliantChunkParser> parser);

    /// Makes the result that of one grab. \p self owns the result, and is remembered weakly until Clear.
    /// Allocates only for an error text that is longer than any before it.
    void Fill(const GrabResult& grabResult, std::shared_ptr<CBufferData> buffer, const GrabResultNumbers& numbers,
              const std::shared_ptr<CGrabResultData>& self);

    /// Readies the result for reuse. It lets go of itself and hands out its buffer even if the parser fails to detach,
    /// which is logged.
    std::shared_ptr<CBufferData> Clear() noexcept;

    GrabResultDataRecord& Record() { return m_record; }
    const GrabResultNumbers& Numbers() const { return m_numbers; }

    /// Null without one.
    ISelfReliantChunkParser* ChunkParser() const { return m_chunkParser.get(); }
    /// Valid only with a chunk parser.
    const CChunkImageNodes& ChunkImageNodes() const { return m_chunkImageNodes; }
    /// The parser's node map, or else an empty one. Any thread that holds the result may ask.
    GenApi::INodeMap& ChunkNodeMap();

    bool HoldsBufferAlone() const { return m_buffer.use_count() == 1; }

    /// Another reference to the result; empty if nothing owns it.
    CGrabResultPtr Self() const;

private:
    GrabResultNumbers m_numbers;
    std::once_flag m_emptyNodeMapMade;
    CKovraPowerNodeMapPtr m_emptyNodeMap;
    GrabResultDataRecord m_record;
    std::shared_ptr<CBufferData> m_buffer;
    // The only weak reference there may be: the cache takes the result back when its reference counts are freed.
    std::weak_ptr<CGrabResultData> m_self;
    std::shared_ptr<ISelfReliantChunkParser> m_chunkParser;
    CChunkImageNodes m_chunkImageNodes;
};

}  // namespace Kovra
