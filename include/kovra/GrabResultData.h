#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include <genicam/Export.h>
#include <genicam/NodeMap.h>
#include <kovra/KovraDataComponent.h>
#include <kovra/KovraDataContainer.h>
#include <kovra/PixelType.h>
#include <kovra/Result.h>
#include <kovra/Types.h>

namespace Kovra {

class CGrabResultDataImpl;
class CInstantCamera;

/// One grab of an instant camera, reached through a CGrabResultPtr. The camera reuses the object and its buffer once
/// the last pointer has let go. A derived camera may create objects of a derived class.
class KOVRA_API CGrabResultData {
public:
    CGrabResultData(const CGrabResultData&) = delete;
    CGrabResultData& operator=(const CGrabResultData&) = delete;
    virtual ~CGrabResultData();

    /// If false, the transport layer's error code and description tell why.
    bool GrabSucceeded() const;
    uint32_t GetErrorCode() const;
    String_t GetErrorDescription() const;

    /// The buffer, of which the first GetPayloadSize() bytes hold the grabbed data.
    void* GetBuffer() const;
    size_t GetBufferSize() const;
    size_t GetPayloadSize() const;
    EPayloadType GetPayloadType() const;

    /// The image's format and region, taken from its chunk data where that tells them. An unknown size or offset is 0.
    EPixelType GetPixelType() const;
    uint32_t GetWidth() const;
    uint32_t GetHeight() const;
    uint32_t GetOffsetX() const;
    uint32_t GetOffsetY() const;

    /// The bytes after each row, and after the image.
    uint32_t GetPaddingX() const;
    uint32_t GetPaddingY() const;

    /// As ComputeBufferSize and ComputeStride, and throwing as they do. The size is never more than the bytes that the
    /// buffer is known to hold, so an image that the payload falls short of is not all there.
    size_t GetImageSize() const;
    bool GetStride(size_t& strideBytes) const;

    /// In ticks of the device's clock.
    uint64_t GetTimeStamp() const;
    /// The block's number in the device's stream.
    uint64_t GetBlockID() const;
    /// Counts the camera's grabs, the skipped ones included, over its whole life.
    int64_t GetID() const;
    /// Counts the results handed out since grabbing started, from 1.
    int64_t GetImageNumber() const;
    /// The results that the full output queue has dropped since the previous one was retrieved.
    int64_t GetNumberOfSkippedImages() const;
    /// The value that was set on the camera when the result was retrieved.
    intptr_t GetCameraContext() const;
    /// The value that the buffer factory returned with the buffer.
    intptr_t GetBufferContext() const;

    /// Whether the result has a chunk parser, and so a chunk node map.
    bool IsChunkDataAvailable() const;
    /// Without a chunk parser, a node map that has no nodes. It belongs to the result.
    GenApi::INodeMap& GetChunkDataNodeMap() const;
    /// Whether the payload carries a checksum, and whether that is right. Both are false without a chunk parser.
    bool HasCRC() const;
    bool CheckCRC() const;

    /// A container that keeps this result alive. Throws as the container's constructor does.
    CKovraDataContainer GetDataContainer() const;

    /// Short for the same calls on GetDataContainer().
    size_t GetDataComponentCount() const;
    CKovraDataComponent GetDataComponent(size_t index) const;
    KovraDataComponentList GetDataComponent(EComponentType type) const;
    CKovraDataComponent GetFirstImageDataComponent(bool throwIfMissing = true) const;
    CKovraDataComponent GetFirstImageDataComponent(EComponentType type, uint16_t sourceId = 0,
                                                   bool throwIfMissing = true) const;

    /// For the camera's own use.
    CGrabResultDataImpl& GetGrabResultDataImpl() const { return *m_impl; }

protected:
    CGrabResultData();

private:
    friend class CGrabResultDataImpl;
    friend class CInstantCamera;

    /// Disposes of the object, by default with delete.
    virtual void Destroy();
    /// Called once, after the camera has created the object and given it its chunk parser.
    virtual void Initialize();

    std::unique_ptr<CGrabResultDataImpl> m_impl;
};

}  // namespace Kovra
