#include "camera/ChunkParsingEngine.h"

#include <algorithm>

#include "camera/CameraLog.h"
#include "imagedata/GrabbedContainer.h"

namespace Kovra {

void CChunkNodeMapDeallocator::operator()(ISelfReliantChunkParser* parser) const noexcept {
    RunGuarded("destroying chunk parser", [&] { parser->Destroy(); });
}

void CChunkParsingEngine::SetDevice(IKovraDevice* device) {
    Stop();
    const GenApi::MutexLock lock(m_poolLock);
    m_factory.device = device;
    m_pool.Recreate(m_factory, CacheMode::BoundedLifo);
}

void CChunkParsingEngine::Start(bool chunkNodeMapsEnabled, bool chunkModeActive) {
    if (!chunkModeActive) {
        return;
    }
    const auto* device = dynamic_cast<const IKovraDevicePrivate*>(m_factory.device);
    if (device == nullptr || !device->IsChunkNodeMapDescriptionAvailable()) {
        GENICAM_THROW(LogicalErrorException,
                      "Cannot create chunk parser. No chunk node map description available. Check the Transport Layer "
                      "settings.");
    }
    if (!chunkNodeMapsEnabled) {
        m_internalParser = m_factory.Create();
        if (!m_internalParser) {
            GENICAM_THROW(RuntimeException,
                          "Unexpected internal error. Cannot create internal chunk parser for result completion.");
        }
        m_internalNodes.Attach(m_internalParser->GetChunkDataNodeMap());
    }
    m_isActive = true;
}

void CChunkParsingEngine::Stop() noexcept {
    RunGuarded("releasing grab result attached to chunk parser", [&] { m_internalNodes.Reset(); });
    m_internalParser.reset();
    m_isActive = false;
}

std::shared_ptr<ISelfReliantChunkParser> CChunkParsingEngine::CreateResultChunkParser() {
    if (m_pool->GetMaxSize() != 0) {
        return m_pool->GetItem();
    }
    CChunkDataNodeMapFactory::Owner parser = m_factory.Create();
    if (!parser) {
        GENICAM_THROW(RuntimeException, "Unexpected internal error. Cannot create grab result chunk parser.");
    }
    return parser;
}

void CChunkParsingEngine::CompleteResult(CGrabResultDataImpl& result) {
    if (!m_isActive) {
        return;
    }
    const bool hasOwnParser = result.ChunkImageNodes().IsValid();
    if (!hasOwnParser && !m_internalParser) {
        GENICAM_THROW(RuntimeException, "Unexpected internal error. No chunk parser available for result completion.");
    }
    GrabResultDataRecord& record = result.Record();
    if (!record.succeeded || !record.hasChunkData) {
        return;
    }

    // A parser may read all it is given, so it is given no payload beyond the buffer.
    const auto length = static_cast<int64_t>(std::min(record.payloadSize, KnownDataSize(record.grabResult)));
    if (hasOwnParser) {
        // The buffer stays attached for the client to read the chunks.
        result.ChunkParser()->AttachBuffer(record.buffer, length);
        result.ChunkImageNodes().Complete(record);
    } else {
        m_internalParser->AttachBuffer(record.buffer, length);
        RunOrUndo([&] { m_internalNodes.Complete(record); }, [&] { m_internalParser->DetachBuffer(); });
        m_internalParser->DetachBuffer();
    }
}

void CChunkParsingEngine::SetStaticPoolSize(size_t size) {
    const GenApi::MutexLock lock(m_poolLock);
    m_pool->SetMaxSize(size);
    m_pool->Prefill();
}

}  // namespace Kovra
