#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>

#include <genicam/Export.h>
#include <kovra/GrabResultData.h>
#include <kovra/Image.h>
#include <kovra/PixelType.h>

namespace Kovra {

class CGrabResultPtrImpl;

/// The image view inside a CGrabResultPtr. It keeps showing what it was last given.
template <class PointerReference>
class CGrabResultPtrImageT final : public IImage {
public:
    explicit CGrabResultPtrImageT(PointerReference pointer) : m_pointer(pointer) {}

    void Show(EPixelType pixelType, uint32_t width, uint32_t height, size_t paddingX, void* buffer) {
        m_pixelType = pixelType;
        m_width = width;
        m_height = height;
        m_paddingX = paddingX;
        m_buffer = buffer;
    }

    bool IsValid() const override { return m_buffer != nullptr && m_pixelType != PixelType_Undefined; }
    EPixelType GetPixelType() const override { return m_pixelType; }
    uint32_t GetWidth() const override { return m_width; }
    uint32_t GetHeight() const override { return m_height; }
    size_t GetPaddingX() const override { return m_paddingX; }
    EImageOrientation GetOrientation() const override { return ImageOrientation_TopDown; }
    const void* GetBuffer() const override { return m_buffer; }
    void* GetBuffer() override { return m_buffer; }
    size_t GetImageSize() const override {
        return m_pixelType == PixelType_Undefined ? 0 : ComputeBufferSize(m_pixelType, m_width, m_height, m_paddingX);
    }
    bool IsUnique() const override { return m_pointer.IsUnique(); }
    bool GetStride(size_t& strideBytes) const override {
        return ComputeStride(strideBytes, m_pixelType, m_width, m_paddingX);
    }

private:
    EPixelType m_pixelType = PixelType_Undefined;
    uint32_t m_width = 0;
    uint32_t m_height = 0;
    size_t m_paddingX = 0;
    void* m_buffer = nullptr;
    PointerReference m_pointer;
};

/// A counted reference to a grab result. The result and its buffer go back to the camera when the last copy lets go,
/// on whichever thread that happens. One thread at a time may use one object. Making, copying and moving one never
/// allocates.
class KOVRA_API CGrabResultPtr {
public:
    // Written out because the image view belongs to this object, and so is not copied or moved with the reference.
    CGrabResultPtr() noexcept {}
    CGrabResultPtr(const CGrabResultPtr& other) noexcept : m_result(other.m_result) {}
    CGrabResultPtr(CGrabResultPtr&& other) noexcept : m_result(std::move(other.m_result)) {}
    CGrabResultPtr& operator=(const CGrabResultPtr& other) noexcept {
        if (this != &other) {
            m_result = other.m_result;
        }
        return *this;
    }
    CGrabResultPtr& operator=(CGrabResultPtr&& other) noexcept {
        m_result = std::move(other.m_result);
        return *this;
    }
    ~CGrabResultPtr() = default;

    /// For the camera's own use.
    CGrabResultPtr& operator=(CGrabResultPtrImpl&& source) noexcept;

    /// Whether a result is referenced, be it that of a failed grab.
    bool IsValid() const { return GetPtr() != nullptr; }
    explicit operator bool() const { return IsValid(); }

    /// \throws RuntimeException if no result is referenced.
    CGrabResultData* operator->() const;

    /// Whether nothing else, not even a data container or component, refers to the result or to its buffer.
    bool IsUnique() const;

    /// Lets go of the result now.
    void Release() noexcept { m_result.reset(); }

    /// The result's image; of a GenDC payload, its first image component. Not valid without a successful grab, nor
    /// where the data falls short of the image.
    /// The view lives as long as this object and shows the result as of the latest conversion, but does not keep its
    /// buffer from the camera.
    /// \throws InvalidArgumentException if a GenDC payload is not sound.
    operator IImage&() const;

private:
    CGrabResultData* GetPtr() const { return m_result.get(); }

    std::shared_ptr<CGrabResultData> m_result;
    mutable CGrabResultPtrImageT<const CGrabResultPtr&> m_image{*this};
};

}  // namespace Kovra
