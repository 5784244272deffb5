#pragma once

#include <kovra/Image.h>

namespace Kovra {

/// An image that is never valid.
class CEmptyImage final : public IImage {
public:
    bool IsValid() const override { return false; }
    EPixelType GetPixelType() const override { return PixelType_Undefined; }
    uint32_t GetWidth() const override { return 0; }
    uint32_t GetHeight() const override { return 0; }
    size_t GetPaddingX() const override { return 0; }
    EImageOrientation GetOrientation() const override { return ImageOrientation_TopDown; }
    const void* GetBuffer() const override { return nullptr; }
    void* GetBuffer() override { return nullptr; }
    size_t GetImageSize() const override { return 0; }
    bool IsUnique() const override { return false; }
    bool GetStride(size_t&) const override { return false; }
};

/// What a data component of an unknown pixel type converts to.
extern const CEmptyImage InvalidEmptyImage;

}  // namespace Kovra
