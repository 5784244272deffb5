#pragma once

#include <kovra/Image.h>
#include <kovra/KovraDataComponent.h>

#include "imagedata/ContainerContent.h"

namespace Kovra {

/// A component's headers, and its first part as a read-only image.
class CKovraDataComponent::CKovraDataComponentImpl final : public IImage {
public:
    CKovraDataComponentImpl() = default;
    /// \throws RuntimeException unless the component exists and starts with a two-dimensional part of flow 0.
    /// It is not valid where the container marks it so, or where its data falls short of its image.
    CKovraDataComponentImpl(ContainerContent content, size_t index);

    size_t Index() const { return m_index; }

    /// All their fields read as 0 if the component is not valid.
    GenDC::HeaderView Component() const { return m_component; }
    GenDC::HeaderView Part() const { return m_part; }

    bool IsValid() const override { return !m_part.IsEmpty(); }
    EPixelType GetPixelType() const override;
    uint32_t GetWidth() const override { return m_part.Get(GenDC::Part::kSizeX); }
    uint32_t GetHeight() const override { return m_part.Get(GenDC::Part::kSizeY); }
    size_t GetPaddingX() const override { return m_part.Get(GenDC::Part::kPaddingX); }
    EImageOrientation GetOrientation() const override { return ImageOrientation_TopDown; }
    const void* GetBuffer() const override { return m_data.data(); }
    void* GetBuffer() override;
    size_t GetImageSize() const override { return m_data.size(); }
    bool IsUnique() const override;
    bool GetStride(size_t& strideBytes) const override;

private:
    ContainerContent m_content;
    size_t m_index = 0;
    GenDC::HeaderView m_component;
    GenDC::HeaderView m_part;
    GenDC::Bytes m_data;
};

}  // namespace Kovra
