/*
 * Presents the components of a GenDC container that came from a grab or a file. The public class
 * forwards to an implementation that holds the content, and each component handed out gets its own
 * copy of that content, so it does not refer back to the container. Searches go in index order and
 * build the components they test, so one that CKovraDataComponentImpl refuses makes them throw.
 */
#include <optional>

#include <genicam/Exception.h>
#include <kovra/KovraDataContainer.h>

#include "imagedata/ContainerFile.h"
#include "imagedata/GrabbedContainer.h"
#include "imagedata/KovraDataComponentImpl.h"

namespace Kovra {

class CKovraDataContainerImpl {
public:
    CKovraDataContainerImpl() = default;
    explicit CKovraDataContainerImpl(ContainerContent content) : m_content(std::move(content)) {}

    const GenDC::Descriptor& Descriptor() const { return m_content.descriptor; }

    size_t ComponentCount() const { return GetGenDCComponentCount(Descriptor()); }

    // The braces build a CKovraDataComponentImpl, whose constructor checks the component and may
    // throw.
    CKovraDataComponent Component(size_t index) const { return CKovraDataComponent({m_content, index}); }

    std::optional<CKovraDataComponent> FindImage(const auto& matches) const {
        for (size_t index = 0; index < ComponentCount(); ++index) {
            // Tested before the component is built, because building one without a two-dimensional
            // first part throws and would end the search before a later image is reached.
            if (IsImageComponent(index)) {
                if (CKovraDataComponent component = Component(index); matches(component)) {
                    return component;
                }
            }
        }
        return std::nullopt;
    }

    std::optional<CKovraDataComponent> FindImage(EComponentType type, uint16_t sourceId) const {
        return FindImage([=](const CKovraDataComponent& component) {
            return component.GetComponentType() == type && component.GetSourceId() == sourceId;
        });
    }

private:
    bool IsImageComponent(size_t index) const {
        const GenDC::HeaderView part =
            GetGenDCPartHeader(Descriptor(), GetGenDCComponentHeader(Descriptor(), index), 0);
        return part.Get(GenDC::Part::kHeaderType) == GenDC::Part::kType2D;
    }

    ContainerContent m_content;
};

namespace {

// A missing component is either an exception or a default component, whose IsValid is false.
CKovraDataComponent FoundOrMissing(const std::optional<CKovraDataComponent>& found, bool throwIfMissing) {
    if (!found && throwIfMissing) {
        GENICAM_THROW(RuntimeException, "No matching image data component found.");
    }
    return found ? *found : CKovraDataComponent();
}

}  // namespace

CKovraDataContainer::CKovraDataContainer() : m_impl(std::make_unique<CKovraDataContainerImpl>()) {}

CKovraDataContainer::CKovraDataContainer(const CGrabResultPtr& grabResult)
    : m_impl(std::make_unique<CKovraDataContainerImpl>(InitFromGrabResult(grabResult))) {}

CKovraDataContainer::CKovraDataContainer(const GrabResult& grabResult)
    : m_impl(std::make_unique<CKovraDataContainerImpl>(InitFromGrabResult(grabResult))) {}

CKovraDataContainer::CKovraDataContainer(const String_t& fileName)
    : m_impl(std::make_unique<CKovraDataContainerImpl>(LoadFromFile(fileName))) {}

CKovraDataContainer::CKovraDataContainer(const CKovraDataContainer& other)
    : m_impl(std::make_unique<CKovraDataContainerImpl>(*other.m_impl)) {}

CKovraDataContainer& CKovraDataContainer::operator=(const CKovraDataContainer& other) {
    *m_impl = *other.m_impl;
    return *this;
}

CKovraDataContainer::~CKovraDataContainer() = default;

// The file is loaded before anything is assigned, so a load that throws leaves the container as it
// was.
void CKovraDataContainer::Load(const String_t& fileName) { *m_impl = CKovraDataContainerImpl(LoadFromFile(fileName)); }

void CKovraDataContainer::Save(const String_t& fileName) const { SaveToFile(m_impl->Descriptor(), fileName); }

size_t CKovraDataContainer::GetDataComponentCount() const { return m_impl->ComponentCount(); }

CKovraDataComponent CKovraDataContainer::GetDataComponent(size_t index) const {
    // Valid indexes run from 0 to one less than the count, so an empty container refuses even 0.
    if (index >= GetDataComponentCount()) {
        GENICAM_THROW(OutOfRangeException, "index out of range.");
    }
    return m_impl->Component(index);
}

// Goes by type alone and gives an empty list if nothing matches. Each component is built on the
// way, so a refused one throws even if it is of another type.
KovraDataComponentList CKovraDataContainer::GetDataComponent(EComponentType type) const {
    KovraDataComponentList components;
    for (size_t index = 0; index < GetDataComponentCount(); ++index) {
        if (const CKovraDataComponent component = m_impl->Component(index); component.GetComponentType() == type) {
            components.push_back(component);
        }
    }
    return components;
}

// Intensity from source 0 wins wherever it stands: with a range image at index 0 and such an
// intensity image at index 1, index 1 is returned. Without one, the first component with a
// two-dimensional first part is taken, even if its IsValid is false. An exception for a missing
// image is thrown only after both searches.
CKovraDataComponent CKovraDataContainer::GetFirstImageDataComponent(bool throwIfMissing) const {
    if (const std::optional<CKovraDataComponent> intensity = m_impl->FindImage(ComponentType_Intensity, 0)) {
        return *intensity;
    }
    return FoundOrMissing(m_impl->FindImage([](const CKovraDataComponent&) { return true; }), throwIfMissing);
}

CKovraDataComponent CKovraDataContainer::GetFirstImageDataComponent(EComponentType type, uint16_t sourceId,
                                                                    bool throwIfMissing) const {
    // There is no fallback here: both the type and the source must match.
    return FoundOrMissing(m_impl->FindImage(type, sourceId), throwIfMissing);
}

}  // namespace Kovra
