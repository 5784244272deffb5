#include <algorithm>

#include <kovra/GrabResultData.h>

#include "imagedata/GrabResultDataImpl.h"
#include "imagedata/GrabbedContainer.h"

namespace Kovra {

CGrabResultData::CGrabResultData() : m_impl(std::make_unique<CGrabResultDataImpl>()) {}

CGrabResultData::~CGrabResultData() = default;

void CGrabResultData::Destroy() { delete this; }

void CGrabResultData::Initialize() {}

bool CGrabResultData::GrabSucceeded() const { return m_impl->Record().succeeded; }
uint32_t CGrabResultData::GetErrorCode() const { return m_impl->Record().errorCode; }
String_t CGrabResultData::GetErrorDescription() const { return m_impl->Record().grabResult.GetErrorDescription(); }
void* CGrabResultData::GetBuffer() const { return m_impl->Record().buffer; }
size_t CGrabResultData::GetBufferSize() const { return m_impl->Record().bufferSize; }
size_t CGrabResultData::GetPayloadSize() const { return m_impl->Record().payloadSize; }
EPayloadType CGrabResultData::GetPayloadType() const { return m_impl->Record().payloadType; }
EPixelType CGrabResultData::GetPixelType() const { return m_impl->Record().pixelType; }
uint32_t CGrabResultData::GetWidth() const { return m_impl->Record().width; }
uint32_t CGrabResultData::GetHeight() const { return m_impl->Record().height; }
uint32_t CGrabResultData::GetOffsetX() const { return m_impl->Record().offsetX; }
uint32_t CGrabResultData::GetOffsetY() const { return m_impl->Record().offsetY; }
uint32_t CGrabResultData::GetPaddingX() const { return m_impl->Record().paddingX; }
uint32_t CGrabResultData::GetPaddingY() const { return m_impl->Record().paddingY; }
uint64_t CGrabResultData::GetTimeStamp() const { return m_impl->Record().timeStamp; }
uint64_t CGrabResultData::GetBlockID() const { return m_impl->Record().blockId; }
int64_t CGrabResultData::GetID() const { return m_impl->Numbers().id; }
int64_t CGrabResultData::GetImageNumber() const { return m_impl->Numbers().imageNumber; }
int64_t CGrabResultData::GetNumberOfSkippedImages() const { return m_impl->Numbers().skippedImages; }
intptr_t CGrabResultData::GetCameraContext() const { return m_impl->Numbers().cameraContext; }
intptr_t CGrabResultData::GetBufferContext() const { return m_impl->Numbers().bufferContext; }

size_t CGrabResultData::GetImageSize() const {
    return std::min(ComputeBufferSize(GetPixelType(), GetWidth(), GetHeight(), GetPaddingX()),
                    KnownDataSize(m_impl->Record().grabResult));
}

bool CGrabResultData::GetStride(size_t& strideBytes) const {
    return ComputeStride(strideBytes, GetPixelType(), GetWidth(), GetPaddingX());
}

bool CGrabResultData::IsChunkDataAvailable() const { return m_impl->ChunkParser() != nullptr; }
GenApi::INodeMap& CGrabResultData::GetChunkDataNodeMap() const { return m_impl->ChunkNodeMap(); }
bool CGrabResultData::HasCRC() const { return IsChunkDataAvailable() && m_impl->ChunkParser()->HasCRC(); }
bool CGrabResultData::CheckCRC() const { return IsChunkDataAvailable() && m_impl->ChunkParser()->CheckCRC(); }

CKovraDataContainer CGrabResultData::GetDataContainer() const { return CKovraDataContainer(m_impl->Self()); }

size_t CGrabResultData::GetDataComponentCount() const { return GetDataContainer().GetDataComponentCount(); }

CKovraDataComponent CGrabResultData::GetDataComponent(size_t index) const {
    return GetDataContainer().GetDataComponent(index);
}

KovraDataComponentList CGrabResultData::GetDataComponent(EComponentType type) const {
    return GetDataContainer().GetDataComponent(type);
}

CKovraDataComponent CGrabResultData::GetFirstImageDataComponent(bool throwIfMissing) const {
    return GetDataContainer().GetFirstImageDataComponent(throwIfMissing);
}

CKovraDataComponent CGrabResultData::GetFirstImageDataComponent(EComponentType type, uint16_t sourceId,
                                                                bool throwIfMissing) const {
    return GetDataContainer().GetFirstImageDataComponent(type, sourceId, throwIfMissing);
}

}  // namespace Kovra
