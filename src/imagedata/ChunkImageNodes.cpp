#include "imagedata/ChunkImageNodes.h"

namespace Kovra {
namespace {

void ReadIfReadable(const GenApi::CPointer<GenApi::IInteger>& node, uint32_t& value) {
    if (GenApi::IsReadable(node)) {
        value = static_cast<uint32_t>(node->GetValue());
    }
}

/// Leaves the padding as it is where the format has no stride, or the stride is too short for a row.
void ApplyStride(uint32_t stride, GrabResultDataRecord& record) {
    // With a byte of padding, a row that does not end on a byte is rounded up instead of being refused.
    size_t paddedRowBytes = 0;
    if (ComputeStride(paddedRowBytes, record.pixelType, record.width, 1) && stride >= paddedRowBytes - 1) {
        record.paddingX = static_cast<uint32_t>(stride - (paddedRowBytes - 1));
    }
}

}  // namespace

void CChunkImageNodes::Attach(GenApi::INodeMap* chunkNodeMap) {
    const auto find = [&](const char* name) { return chunkNodeMap != nullptr ? chunkNodeMap->GetNode(name) : nullptr; };
    m_nodes.stride = find("ChunkStride");
    m_nodes.offsetX = find("ChunkOffsetX");
    m_nodes.offsetY = find("ChunkOffsetY");
    m_nodes.width = find("ChunkWidth");
    m_nodes.height = find("ChunkHeight");
    m_nodes.pixelFormat = find("ChunkPixelFormat");
    m_mapper.SetPixelFormatEnumNode(m_nodes.pixelFormat);
    m_isValid = true;
}

void CChunkImageNodes::Reset() {
    m_nodes = {};
    m_isValid = false;
}

void CChunkImageNodes::Complete(GrabResultDataRecord& record) const {
    ReadIfReadable(m_nodes.offsetX, record.offsetX);
    ReadIfReadable(m_nodes.offsetY, record.offsetY);
    ReadIfReadable(m_nodes.width, record.width);
    ReadIfReadable(m_nodes.height, record.height);
    if (GenApi::IsReadable(m_nodes.pixelFormat)) {
        record.pixelType = m_mapper.GetKovraPixelTypeFromNodeValue(m_nodes.pixelFormat->GetIntValue());
    }
    uint32_t stride = 0;
    ReadIfReadable(m_nodes.stride, stride);
    if (stride != 0) {
        ApplyStride(stride, record);
    }
}

}  // namespace Kovra
