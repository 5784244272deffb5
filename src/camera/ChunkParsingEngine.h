#pragma once

#include <cstddef>
#include <memory>

#include <genicam/Mutex.h>
#include <kovra/ChunkParser.h>
#include <kovra/Device.h>

#include "camera/ReusableItemCache.h"
#include "imagedata/ChunkImageNodes.h"
#include "imagedata/GrabResultDataImpl.h"

namespace Kovra {

struct CChunkNodeMapDeallocator {
    void operator()(ISelfReliantChunkParser* parser) const noexcept;
};

/// Has a device make chunk parsers, each with a node map of its own.
struct CChunkDataNodeMapFactory {
    using Owner = std::unique_ptr<ISelfReliantChunkParser, CChunkNodeMapDeallocator>;

    Owner Create() const { return Owner(device != nullptr ? device->CreateChunkParser() : nullptr); }

    IKovraDevice* device = nullptr;
};

using CReusableChunkDataNodeMapProvider = CReusableItemProvider<ISelfReliantChunkParser, CChunkDataNodeMapFactory>;

/// Corrects the geometry and pixel type of results from their chunk data, with a parser for each result or with one
/// of its own. The camera calls it under the camera lock, except for SetStaticPoolSize.
class CChunkParsingEngine {
public:
    /// Stops, and lets go of the former device's pooled parsers. \p device may be null.
    void SetDevice(IKovraDevice* device);

    /// Stays inactive unless \p chunkModeActive.
    void Start(bool chunkNodeMapsEnabled, bool chunkModeActive);
    void Stop() noexcept;

    /// Whether each result needs a parser from CreateResultChunkParser.
    bool HasParserPerResult() const { return m_isActive && !m_internalParser; }
    /// Empty when the static pool is exhausted.
    std::shared_ptr<ISelfReliantChunkParser> CreateResultChunkParser();

    void CompleteResult(CGrabResultDataImpl& result);

    /// Above 0, results take their parsers from a pool of that size, which is filled at once if there is a device.
    void SetStaticPoolSize(size_t size);

private:
    bool m_isActive = false;
    CChunkDataNodeMapFactory::Owner m_internalParser;
    CChunkImageNodes m_internalNodes;

    // The pool size is set under the lock of the camera's node map, which need not be the camera lock. This guards
    // the changing of what follows against that. Not KOVRA_GUARDED_BY: the camera reads them under the camera lock
    // alone, since the device and the pool are replaced only under both, and the pool guards its size itself.
    GenApi::Mutex m_poolLock;
    CChunkDataNodeMapFactory m_factory;
    CReusableChunkDataNodeMapProvider m_pool{{}, CacheMode::BoundedLifo};
};

}  // namespace Kovra
