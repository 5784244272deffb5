/*
 * Wraps CKovraDataComponentImpl as a value: each object owns an implementation, copying the object
 * copies it, and the getters read their answers from it. The headers of a component that is not
 * valid are empty, so fields read from them are 0. The conversion to IImage hands out the
 * implementation itself, so that reference must not outlive the component.
 */
#include <utility>

#include <kovra/KovraDataComponent.h>

#include "imagedata/EmptyImage.h"
#include "imagedata/KovraDataComponentImpl.h"
#include "imagedata/PixelTypePrivate.h"
#include "transport/ListImpl.h"

namespace Kovra {

using namespace GenDC;

// Holds while the object is a single pointer on a 64-bit platform; another data member would break
// it.
static_assert(sizeof(CKovraDataComponent) == 8);

template class TList<CKovraDataComponent>;

// Even an empty component gets an implementation, so the getters need no null test.
CKovraDataComponent::CKovraDataComponent() : m_impl(std::make_unique<CKovraDataComponentImpl>()) {}

CKovraDataComponent::CKovraDataComponent(const CKovraDataComponentImpl& impl)
    : m_impl(std::make_unique<CKovraDataComponentImpl>(impl)) {}

CKovraDataComponent::CKovraDataComponent(const CKovraDataComponent& other) : CKovraDataComponent(*other.m_impl) {}

// Assigns into the existing implementation, so an image reference taken earlier stays valid and
// shows the new component.
CKovraDataComponent& CKovraDataComponent::operator=(const CKovraDataComponent& other) {
    *m_impl = *other.m_impl;
    return *this;
}

CKovraDataComponent::~CKovraDataComponent() = default;

EComponentType CKovraDataComponent::GetComponentType() const {
    // A type number that is neither listed nor in the custom range is reported as undefined.
    switch (const uint64_t typeId = m_impl->Component().Get(Component::kTypeId)) {
        case ComponentType_Intensity:
        case ComponentType_Infrared:
        case ComponentType_Range:
        case ComponentType_Reflectance:
        case ComponentType_Confidence:
        case ComponentType_Scatter:
        case ComponentType_Disparity: return static_cast<EComponentType>(typeId);
        default:
            return Component::IsCustomTypeId(typeId) ? static_cast<EComponentType>(typeId) : ComponentType_Undefined;
    }
}

bool CKovraDataComponent::IsValid() const { return m_impl->IsValid(); }
uint16_t CKovraDataComponent::GetSourceId() const { return m_impl->Component().Get(Component::kSourceId); }
size_t CKovraDataComponent::GetComponentIndex() const { return m_impl->Index(); }
uint64_t CKovraDataComponent::GetTimeStamp() const { return m_impl->Component().Get(Component::kTimeStamp); }
EPixelType CKovraDataComponent::GetPixelType() const { return m_impl->GetPixelType(); }
uint32_t CKovraDataComponent::GetWidth() const { return m_impl->GetWidth(); }
uint32_t CKovraDataComponent::GetHeight() const { return m_impl->GetHeight(); }
uint32_t CKovraDataComponent::GetOffsetX() const { return m_impl->Component().Get(Component::kOffsetX); }
uint32_t CKovraDataComponent::GetOffsetY() const { return m_impl->Component().Get(Component::kOffsetY); }
size_t CKovraDataComponent::GetPaddingX() const { return m_impl->GetPaddingX(); }
size_t CKovraDataComponent::GetPaddingY() const { return m_impl->Part().Get(Part::kPaddingY); }
// The pointer gives non-const access even here; as_const selects the read-only GetBuffer, since
// the other overload throws.
const void* CKovraDataComponent::GetData() const { return std::as_const(*m_impl).GetBuffer(); }
size_t CKovraDataComponent::GetDataSize() const { return m_impl->GetImageSize(); }
bool CKovraDataComponent::GetStride(size_t& strideBytes) const { return m_impl->GetStride(strideBytes); }

CKovraDataComponent::operator const IImage&() const {
    // A component that is not valid has an undefined pixel type, so it too becomes the empty
    // image.
    if (IsKnownPixelType(GetPixelType())) {
        return *m_impl;
    }
    return InvalidEmptyImage;
}

}  // namespace Kovra
