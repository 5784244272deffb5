/*
 * Fixes the memory layout of grab results at build time and answers questions about the data a
 * result carries. The component count is read straight from the descriptor header, whereas
 * fetching a component goes through a container built from the result.
 */
#include <cstddef>

#include <genicam/Exception.h>
#include <kovra/Result.h>

#include "imagedata/GrabbedContainer.h"
#include "imagedata/PixelTypePrivate.h"

namespace Kovra {

// Plug-ins that were built against earlier headers rely on all of these.
static_assert(sizeof(GrabResult) == 200 && sizeof(GrabResultFields) == 200);
// The size alone would not notice two fields of equal width changing places, such as sizeX and
// sizeY, so each offset is pinned as well.
static_assert(offsetof(GrabResultFields, context) == 0);
static_assert(offsetof(GrabResultFields, handle) == 8);
static_assert(offsetof(GrabResultFields, buffer) == 16);
static_assert(offsetof(GrabResultFields, bufferSize) == 24);
static_assert(offsetof(GrabResultFields, status) == 32);
static_assert(offsetof(GrabResultFields, payloadType) == 36);
static_assert(offsetof(GrabResultFields, pixelType) == 40);
static_assert(offsetof(GrabResultFields, timeStamp) == 48);
static_assert(offsetof(GrabResultFields, sizeX) == 56);
static_assert(offsetof(GrabResultFields, sizeY) == 60);
static_assert(offsetof(GrabResultFields, offsetX) == 64);
static_assert(offsetof(GrabResultFields, offsetY) == 68);
static_assert(offsetof(GrabResultFields, paddingX) == 72);
static_assert(offsetof(GrabResultFields, paddingY) == 76);
static_assert(offsetof(GrabResultFields, payloadSize) == 80);
static_assert(offsetof(GrabResultFields, errorCode) == 88);
static_assert(offsetof(GrabResultFields, errorDescription) == 96);
static_assert(offsetof(GrabResultFields, blockId) == 176);
static_assert(offsetof(GrabResultFields, descriptorBytes) == 184);
static_assert(offsetof(GrabResultFields, hasChunkData) == 192);

CKovraDataContainer GrabResult::GetDataContainer() const { return CKovraDataContainer(*this); }

size_t GrabResult::GetDataComponentCount() const {
    // The offset of the second entry in the component table, which is where a header with a single
    // component ends.
    constexpr size_t kSmallestContainerHeader = GenDC::Container::kComponentOffsets[1].offset;
    const bool isContainer = GetPayloadType() == PayloadType_GenDC && Succeeded() && GetErrorCode() == 0 &&
                             (GetPayloadSize_t() > kSmallestContainerHeader || m_fields.descriptorBytes.GetSize() != 0);
    const GenDC::HeaderView header(DescriptorBytesOf(*this));
    // Holds has to come before Get, so that the count is read only if the descriptor bytes reach
    // that far. Whatever does not qualify as a container counts as one component.
    return isContainer && header.Holds(GenDC::Container::kComponentCount)
               ? header.Get(GenDC::Container::kComponentCount)
               : 1;
}

// Also true for a pixel type that is not known, because the comparison answers false there.
bool GrabResult::HoldsItsImage() const {
    return !IsImageLargerThan(KnownDataSize(*this), GetPixelType(), static_cast<uint32_t>(GetSizeX()),
                              static_cast<uint32_t>(GetSizeY()), static_cast<size_t>(GetPaddingX()));
}

CKovraDataComponent GrabResult::GetDataComponent(size_t index) const {
    const CKovraDataContainer container = GetDataContainer();
    // The bound comes from the same container that is then indexed, so the two cannot disagree.
    if (index >= container.GetDataComponentCount()) {
        GENICAM_THROW(RuntimeException, "Parameter 'index' out of range");
    }
    return container.GetDataComponent(index);
}

}  // namespace Kovra
