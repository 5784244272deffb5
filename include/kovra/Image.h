#pragma once

#include <cstddef>
#include <cstdint>

#include <genicam/Export.h>
#include <kovra/PixelType.h>

namespace Kovra {

/// The order of an image's rows in memory.
enum EImageOrientation : int32_t {
    ImageOrientation_TopDown = 0,
};

/// One image, wherever its pixels lie. An image that is not valid answers PixelType_Undefined, 0, null and false.
class KOVRA_API IImage {
public:
    virtual ~IImage() = default;

    virtual bool IsValid() const = 0;
    virtual EPixelType GetPixelType() const = 0;

    /// In pixels.
    virtual uint32_t GetWidth() const = 0;
    virtual uint32_t GetHeight() const = 0;

    /// The bytes that follow each row.
    virtual size_t GetPaddingX() const = 0;

    virtual EImageOrientation GetOrientation() const = 0;

    /// The first row. A read-only image throws LogicalErrorException when asked for a writable pointer.
    virtual const void* GetBuffer() const = 0;
    virtual void* GetBuffer() = 0;

    /// In bytes.
    virtual size_t GetImageSize() const = 0;

    /// Whether nothing else refers to the buffer.
    virtual bool IsUnique() const = 0;

    /// As ComputeStride.
    virtual bool GetStride(size_t& strideBytes) const = 0;

protected:
    IImage() = default;
    IImage(const IImage&) = default;
    IImage& operator=(const IImage&) = default;
};

}  // namespace Kovra
