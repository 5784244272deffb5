#include "imagedata/GenDCValidation.h"

#include <algorithm>

#include "imagedata/PixelTypePrivate.h"

namespace Kovra::GenDC {
namespace {

template <class... T>
bool AreZero(HeaderView header, Field<T>... fields) {
    return ((header.Holds(fields) && header.Get(fields) == 0) && ...);
}

uint64_t NeededContainerHeaderSize(HeaderView header) {
    return Container::kComponentOffsets[header.Get(Container::kComponentCount)].offset;
}

bool IsValidContainerHeader(HeaderView header) {
    using namespace Container;
    return header.Get(kSignature) == kSignatureValue && header.Get(kVersionMajor) == 1 &&
           header.Get(kHeaderType) == kType && header.Get(kComponentCount) >= 1 &&
           header.Get(kDescriptorSize) == header.Span().size() &&
           HasSoundSize(header, kHeaderSize, NeededContainerHeaderSize(header)) &&
           AreZero(header, kReservedAfterVersion, kReserved8, kReserved16, kReserved32);
}

bool IsCustomPartType(uint16_t type) {
    const int group = type & 0xFFF0;
    return group == 0x40F0 || group == 0x41F0 || group == 0x42F0 || (type & 0xFF00) == 0x4F00;
}

bool HasValidTypeSpecificFields(HeaderView header) {
    using namespace Part;
    constexpr uint8_t kH264FlagsLimit = 64;
    switch (const uint16_t type = header.Get(kHeaderType)) {
        case kTypeChunkMetadata:
        case kTypeXmlMetadata:
        case kType1D: return AreZero(header, kPaddingY, kInfoReserved) && header.Get(kFormat) == PixelType_Data8;
        case kType2D: return AreZero(header, kInfoReserved) && HoldsItsImage(header);
        case kType2DJpeg:
        case kType2DJpeg2000: return AreZero(header, kInfoReserved);
        case kType2DH264:
            return AreZero(header, kInfoReserved) && header.Holds(kH264Flags) &&
                   header.Get(kH264Flags) < kH264FlagsLimit;
        default: return IsCustomPartType(type);
    }
}

bool IsValidPartHeader(HeaderView header) {
    using namespace Part;
    return HasSoundSize(header, kHeaderSize, kCommonHeaderSize) && header.Get(kHeaderSize) % 8 == 0 &&
           AreZero(header, kFlags, kReserved) && header.Get(kFormat) != 0 &&
           (header.Get(kFlowId) != 0 || header.Get(kFlowOffset) == header.Get(kDataOffset)) &&
           HasValidTypeSpecificFields(header);
}

/// The bytes that all headers take together; nothing if a component or part is not valid, or if they cannot all fit.
std::optional<uint64_t> MeasureValidHeaders(const Descriptor& descriptor) {
    uint64_t total = NeededContainerHeaderSize(descriptor.Header());
    for (uint32_t c = 0; c < GetGenDCComponentCount(descriptor); ++c) {
        const HeaderView component = GetGenDCComponentHeader(descriptor, c);
        if (GetGenDCPartCount(component) == 0) {
            return std::nullopt;
        }
        total += component.Get(Component::kHeaderSize);
        for (uint32_t p = 0; p < GetGenDCPartCount(component); ++p) {
            const HeaderView part = GetGenDCPartHeader(descriptor, component, p);
            total += part.Get(Part::kHeaderSize);
            // Checking the total here ends the walk early where many offsets lead to the same few headers.
            if (total > descriptor.Header().Span().size() || !IsValidPartHeader(part) ||
                !GetGenDCDataPointer(descriptor, part)) {
                return std::nullopt;
            }
        }
    }
    return total;
}

uint16_t GetMaxFlowId(const Descriptor& descriptor) {
    uint16_t maximum = 0;
    ForEachPart(descriptor, [&](HeaderView part) { maximum = std::max(maximum, part.Get(Part::kFlowId)); });
    return maximum;
}

}  // namespace

bool HoldsItsImage(HeaderView part) {
    using namespace Part;
    return part.Get(kHeaderType) != kType2D ||
           !IsImageLargerThan(part.Get(kDataSize), static_cast<EPixelType>(part.Get(kFormat)), part.Get(kSizeX),
                              part.Get(kSizeY), part.Get(kPaddingX));
}

bool ValidateGenDCDescriptor(const Descriptor& descriptor) {
    if (!IsValidContainerHeader(descriptor.Header()) || !GetGenDCDataPointer(descriptor)) {
        return false;
    }
    const std::optional<uint64_t> headersSize = MeasureValidHeaders(descriptor);
    const uint64_t dataOffset = descriptor.Header().Get(Container::kDataOffset);
    return headersSize && (static_cast<int64_t>(dataOffset) <= 0 || dataOffset >= *headersSize);
}

bool IsSupportedGenDcContainer(const Descriptor& descriptor) {
    return ValidateGenDCDescriptor(descriptor) && GetMaxFlowId(descriptor) == 0;
}

}  // namespace Kovra::GenDC
