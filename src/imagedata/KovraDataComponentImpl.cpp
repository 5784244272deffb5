/*
 * Checks one component of a container and keeps views of its header, its first part and its data.
 * The constructor throws where the component cannot be presented at all, and leaves the views
 * empty where it is marked invalid or lacks the data for its image; the getters then follow from
 * the views. The content is kept as a member, so whatever it owns lives as long as the views.
 */
#include "imagedata/KovraDataComponentImpl.h"

#include <optional>

#include <genicam/Exception.h>

#include "imagedata/GenDCValidation.h"
#include "runtime/Log.h"

namespace Kovra {
namespace {

using namespace GenDC;

void RequireHeader(HeaderView header, const char* complaint) {
    if (header.IsEmpty()) {
        GENICAM_THROW(RuntimeException, "%s", complaint);
    }
}

// Further parts only cause a warning, while a first part of another kind or flow is refused.
void RequireSupported(HeaderView component, HeaderView firstPart) {
    if (GetGenDCPartCount(component) > 1) {
        KOVRA_LOG(DataComponent, Warning, "Component contains multiple parts. Only the first part will be used.");
    }
    if (firstPart.Get(Part::kHeaderType) != Part::kType2D) {
        KOVRA_LOG(DataComponent, Error, "Component missing 2D data.");
        GENICAM_THROW(RuntimeException, "Component missing 2D data");
    }
    if (firstPart.Get(Part::kFlowId) != 0) {
        KOVRA_LOG(DataComponent, Error, "Only flow 0 is supported.");
        GENICAM_THROW(RuntimeException, "Unsupported component");
    }
}

// The component's own flag counts only if the container's flags announce that components may be
// invalid.
bool IsMarkedInvalid(HeaderView container, HeaderView component) {
    return (container.Get(Container::kFlags) & Container::kFlagComponentsMayBeInvalid) != 0 &&
           (component.Get(Component::kFlags) & Component::kFlagInvalid) != 0;
}

}  // namespace

CKovraDataComponent::CKovraDataComponentImpl::CKovraDataComponentImpl(ContainerContent content, size_t index)
    : m_content(std::move(content)), m_index(index) {
    const Descriptor& descriptor = m_content.descriptor;
    const HeaderView component = GetGenDCComponentHeader(descriptor, index);
    // Both lookups run before the checks, which then complain about the first header missing, in
    // the order descriptor, component, part.
    const HeaderView part = GetGenDCPartHeader(descriptor, component, 0);
    // A descriptor in a grab buffer is open to the client's writes, so it may have changed since it was validated.
    RequireHeader(descriptor.Header(), "Buffer cannot be nullptr");
    RequireHeader(component, "Invalid component index");
    RequireHeader(part, "Invalid component");
    RequireSupported(component, part);

    const std::optional<Bytes> data = GetGenDCDataPointer(descriptor, part);
    if (!IsMarkedInvalid(descriptor.Header(), component) && data && HoldsItsImage(part)) {
        // The three are set together or not at all, so IsValid can go by the part alone.
        m_component = component;
        m_part = part;
        m_data = *data;
    }
}

EPixelType CKovraDataComponent::CKovraDataComponentImpl::GetPixelType() const {
    return IsValid() ? static_cast<EPixelType>(m_part.Get(Part::kFormat)) : PixelType_Undefined;
}

void* CKovraDataComponent::CKovraDataComponentImpl::GetBuffer() {
    KOVRA_LOG(DataComponent, Error, "Only const access is allowed.");
    GENICAM_THROW(LogicalErrorException, "Only const access is allowed.");
}

bool CKovraDataComponent::CKovraDataComponentImpl::IsUnique() const {
    // Without a grab result, the content's own bytes decide; if there are none either, the use
    // count is 0 and the answer is false.
    return m_content.grabResult ? m_content.grabResult.IsUnique() : m_content.bytes.use_count() == 1;
}

// ComputeStride returns false for some formats and throws for others. Both end as false here, with
// strideBytes left unchanged.
bool CKovraDataComponent::CKovraDataComponentImpl::GetStride(size_t& strideBytes) const {
    try {
        return ComputeStride(strideBytes, GetPixelType(), GetWidth(), GetPaddingX());
    } catch (const GenICam::GenericException&) {
        return false;
    }
}

}  // namespace Kovra
