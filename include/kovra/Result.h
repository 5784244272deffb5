#pragma once

#include <cstddef>
#include <cstdint>

#include <genicam/Export.h>
#include <kovra/Image.h>
#include <kovra/KovraDataComponent.h>
#include <kovra/KovraDataContainer.h>
#include <kovra/PixelType.h>
#include <kovra/SharedByteBuffer.h>
#include <kovra/Types.h>

namespace Kovra {

/// The outcome of a grab. A value that is not listed here counts as a failure.
enum EGrabStatus : int32_t {
    GrabStatus_Undefined = -1,
    GrabStatus_Grabbed = 2,   ///< The buffer holds a complete payload.
    GrabStatus_Canceled = 3,  ///< The buffer came back unfilled, from a flush or a stop.
    GrabStatus_Failed = 4,    ///< The error code and description tell why.
};

/// What a grab buffer holds.
enum EPayloadType : int32_t {
    PayloadType_Undefined = -1,
    PayloadType_Image = 0,
    PayloadType_ChunkData = 3,  ///< An image, followed by chunk data.
    PayloadType_GenDC = 4,      ///< A GenDC container.
};

/// What a stream grabber reports about one buffer; -1 stands for "not known".
/// Separately built plug-ins write these 200 bytes, so their layout never changes.
struct GrabResultFields {
    const void* context = nullptr;  ///< As it was queued with the buffer.
    void* handle = nullptr;         ///< As registering the buffer returned it.
    void* buffer = nullptr;
    size_t bufferSize = 0;  ///< 0 if not known.
    EGrabStatus status = GrabStatus_Undefined;
    EPayloadType payloadType = PayloadType_Undefined;
    EPixelType pixelType = PixelType_Undefined;
    uint64_t timeStamp = 0;  ///< In ticks of the device's clock.
    int32_t sizeX = -1;      ///< In pixels, as the three that follow.
    int32_t sizeY = -1;
    int32_t offsetX = -1;
    int32_t offsetY = -1;
    int32_t paddingX = -1;     ///< The bytes after each row.
    int32_t paddingY = -1;     ///< The bytes after the image.
    int64_t payloadSize = -1;  ///< The bytes of valid data in the buffer.
    uint32_t errorCode = 0;    ///< The transport layer's own; 0 for none.
    String_t errorDescription;
    uint64_t blockId = UINT64_MAX;  ///< The block's number in the stream.
    /// The descriptor of a GenDC payload, if it is not at the start of the buffer. Its data offsets count from its own
    /// first byte all the same: they span the distance to the buffer, and may be negative. Results share these bytes,
    /// so they must not change until the buffer is queued again.
    CSharedByteBuffer descriptorBytes;
    bool hasChunkData = false;
};

/// The image of a grab record. Each call reads the record afresh.
template <class ResultReference>
class CGrabResultImageT : public IImage {
public:
    CGrabResultImageT(ResultReference result, bool isUnique) : m_result(result), m_isUnique(isUnique) {}

    /// Also not valid where the payload falls short of the image.
    bool IsValid() const override {
        return m_result.Succeeded() && m_result.GetPixelType() != PixelType_Undefined && m_result.GetSizeX() >= 0 &&
               m_result.GetSizeY() >= 0 && m_result.GetPaddingX() >= 0 && m_result.HoldsItsImage();
    }
    EPixelType GetPixelType() const override { return IsValid() ? m_result.GetPixelType() : PixelType_Undefined; }
    uint32_t GetWidth() const override { return IsValid() ? static_cast<uint32_t>(m_result.GetSizeX()) : 0; }
    uint32_t GetHeight() const override { return IsValid() ? static_cast<uint32_t>(m_result.GetSizeY()) : 0; }
    size_t GetPaddingX() const override { return IsValid() ? static_cast<size_t>(m_result.GetPaddingX()) : 0; }
    EImageOrientation GetOrientation() const override { return ImageOrientation_TopDown; }
    const void* GetBuffer() const override { return IsValid() ? m_result.Buffer() : nullptr; }
    void* GetBuffer() override { return IsValid() ? m_result.Buffer() : nullptr; }
    size_t GetImageSize() const override {
        return IsValid() ? ComputeBufferSize(GetPixelType(), GetWidth(), GetHeight(), GetPaddingX()) : 0;
    }
    bool IsUnique() const override { return m_isUnique; }
    bool GetStride(size_t& strideBytes) const override {
        return ComputeStride(strideBytes, GetPixelType(), GetWidth(), GetPaddingX());
    }

private:
    ResultReference m_result;
    bool m_isUnique;
};

/// The record that a stream grabber fills for each buffer that it hands back. It owns neither the buffer nor the
/// context; copies share the descriptor bytes.
class KOVRA_API GrabResult {
public:
    /// Through which a stream grabber fills the record. Records are reused: assign {} first, or set every field.
    GrabResultFields& Fields() { return m_fields; }
    const GrabResultFields& Fields() const { return m_fields; }

    bool Succeeded() const { return m_fields.status == GrabStatus_Grabbed; }

    /// Each answers one of the GrabResultFields, as it stands.
    const void* Context() const { return m_fields.context; }
    void* Handle() const { return m_fields.handle; }
    void* Buffer() const { return m_fields.buffer; }
    size_t GetBufferSize() const { return m_fields.bufferSize; }
    EGrabStatus Status() const { return m_fields.status; }
    EPayloadType GetPayloadType() const { return m_fields.payloadType; }
    EPixelType GetPixelType() const { return m_fields.pixelType; }
    uint64_t GetTimeStamp() const { return m_fields.timeStamp; }
    int32_t GetSizeX() const { return m_fields.sizeX; }
    int32_t GetSizeY() const { return m_fields.sizeY; }
    int32_t GetOffsetX() const { return m_fields.offsetX; }
    int32_t GetOffsetY() const { return m_fields.offsetY; }
    int32_t GetPaddingX() const { return m_fields.paddingX; }
    int32_t GetPaddingY() const { return m_fields.paddingY; }
    int64_t GetPayloadSize() const { return m_fields.payloadSize; }
    size_t GetPayloadSize_t() const { return static_cast<size_t>(m_fields.payloadSize); }
    uint32_t GetErrorCode() const { return m_fields.errorCode; }
    String_t GetErrorDescription() const { return m_fields.errorDescription; }
    uint64_t GetBlockID() const { return m_fields.blockId; }
    bool HasChunkData() const { return m_fields.hasChunkData; }

    /// A view that refers to this record.
    CGrabResultImageT<const GrabResult&> GetImage() const { return {*this, false}; }

    /// A container that borrows the buffer and the descriptor bytes. Throws as the container's constructor does.
    CKovraDataContainer GetDataContainer() const;

    /// The count that a GenDC payload's descriptor claims, unchecked; 1 for any other record.
    size_t GetDataComponentCount() const;

    /// A component of GetDataContainer().
    /// \throws RuntimeException if there is none of that index.
    CKovraDataComponent GetDataComponent(size_t index) const;

private:
    template <class>
    friend class CGrabResultImageT;

    /// Whether the data that the buffer is known to hold covers the image that the sizes describe.
    bool HoldsItsImage() const;

    GrabResultFields m_fields;
};

}  // namespace Kovra
