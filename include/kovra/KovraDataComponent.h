#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include <genicam/Export.h>
#include <kovra/Image.h>
#include <kovra/List.h>
#include <kovra/PixelType.h>

namespace Kovra {

/// What a component's data means. The values are GenDC type identifiers.
enum EComponentType : int32_t {
    ComponentType_Undefined = 0,
    ComponentType_Intensity = 1,
    ComponentType_Infrared = 2,
    ComponentType_Range = 4,
    ComponentType_Reflectance = 5,
    ComponentType_Confidence = 6,
    ComponentType_Scatter = 7,
    ComponentType_Disparity = 8,
    ComponentType_FirstCustom = 0xFF00,  ///< From here to ComponentType_LastCustom, the meaning is the device's own.
    ComponentType_LastCustom = 0xFFFE,
};

/// One component of a CKovraDataContainer, of which it shows the first part. It keeps the grab result or the loaded
/// file alive, also when the container is gone. Copies share the data, and may be used by different threads.
class KOVRA_API CKovraDataComponent {
public:
    class CKovraDataComponentImpl;

    /// A component that is not valid.
    CKovraDataComponent();
    /// For the container's use.
    explicit CKovraDataComponent(const CKovraDataComponentImpl& impl);
    CKovraDataComponent(const CKovraDataComponent& other);
    CKovraDataComponent& operator=(const CKovraDataComponent& other);
    ~CKovraDataComponent();

    /// False for an empty component, and for one that the device has marked as invalid. The getters then answer
    /// "undefined", 0, null or false.
    bool IsValid() const;

    EComponentType GetComponentType() const;
    /// Tells apart the sensors of a device that has several.
    uint16_t GetSourceId() const;
    /// The position in the container, also of a component that is not valid.
    size_t GetComponentIndex() const;
    /// In ticks of the device's clock.
    uint64_t GetTimeStamp() const;

    /// May be a code that EPixelType does not list.
    EPixelType GetPixelType() const;

    /// The region, in pixels.
    uint32_t GetWidth() const;
    uint32_t GetHeight() const;
    uint32_t GetOffsetX() const;
    uint32_t GetOffsetY() const;

    /// The bytes after each row, and after the image.
    size_t GetPaddingX() const;
    size_t GetPaddingY() const;

    /// GetDataSize() bytes may be read, whatever the width and the height claim.
    const void* GetData() const;
    size_t GetDataSize() const;

    /// As ComputeStride, but false where that would throw.
    bool GetStride(size_t& strideBytes) const;

    /// A read-only view that lives as long as this object. It is not valid if the pixel type is unknown.
    operator const IImage&() const;

private:
    std::unique_ptr<CKovraDataComponentImpl> m_impl;  // Never null.
};

extern template class TList<CKovraDataComponent>;

/// A list of data components.
class KOVRA_API KovraDataComponentList : public TList<CKovraDataComponent> {
public:
    using TList::TList;
};

}  // namespace Kovra
