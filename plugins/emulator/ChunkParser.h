#pragma once

#include <genicam/Pointer.h>
#include <kovra/ChunkParser.h>
#include <kovra/internal/KovraPowerNodeMap.h>

namespace Kovra::Emulator {

/// Shows the chunks of an emulated camera's payload in a node map of its own. It refers to no device, because a grab
/// result keeps its parser for as long as the client likes.
class ChunkParser final : public CChunkParser {
public:
    explicit ChunkParser(CKovraPowerNodeMapPtr nodeMap);

    bool HasCRC() const override { return GenApi::IsReadable(m_checksum); }
    bool CheckCRC() const override;

    GenApi::INodeMap* GetChunkDataNodeMap() override { return m_nodeMap.Get(); }
    void Destroy() override { delete this; }

private:
    ~ChunkParser() override { DetachBuffer(); }

    CKovraPowerNodeMapPtr m_nodeMap;
    GenApi::CIntegerPtr m_checksum;
};

}  // namespace Kovra::Emulator
