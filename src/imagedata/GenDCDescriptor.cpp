#include "imagedata/GenDCDescriptor.h"

#include <algorithm>

namespace Kovra::GenDC {
namespace {

std::optional<Bytes> FindData(const Descriptor& descriptor, uint64_t offset, uint64_t size) {
    const Bytes memory = descriptor.DataMemory();
    // An offset that leads to before the memory wraps round to a position far beyond it.
    const uint64_t position = offset - DataOffset(descriptor.Header().Span().data(), memory.data());
    if (position <= memory.size() && size <= memory.size() - position) {
        return memory.subspan(position, size);
    }
    return size == 0 ? std::optional(Bytes()) : std::nullopt;
}

bool IsAcceptedTypeId(uint64_t typeId) {
    constexpr uint64_t kLastImageTypeId = 9;
    constexpr uint64_t kMetadataTypeId = 0x8001;
    return typeId <= kLastImageTypeId || typeId == kMetadataTypeId || Component::IsCustomTypeId(typeId);
}

bool IsValidComponentHeader(HeaderView header) {
    using namespace Component;
    const uint16_t partCount = header.Get(kPartCount);
    return header.Get(kHeaderType) == kType && partCount >= 1 &&
           HasSoundSize(header, kHeaderSize, kPartOffsets[partCount].offset) && IsAcceptedTypeId(header.Get(kTypeId));
}

}  // namespace

Descriptor::Descriptor(Bytes bytes, Bytes dataMemory)
    : m_header(bytes.first(std::min<size_t>(bytes.size(), HeaderView(bytes).Get(Container::kDescriptorSize)))),
      m_dataMemory(dataMemory) {}

bool HasSoundSize(HeaderView header, Field<uint32_t> sizeField, uint64_t minimum) {
    const uint32_t size = header.Get(sizeField);
    return size >= minimum && size <= header.Span().size();
}

uint64_t DataOffset(const void* descriptor, const void* data) {
    return reinterpret_cast<uintptr_t>(data) - reinterpret_cast<uintptr_t>(descriptor);
}

uint32_t GetGenDCComponentCount(const Descriptor& descriptor) {
    const uint32_t count = descriptor.Header().Get(Container::kComponentCount);
    return count != 0 && descriptor.Header().Holds(Container::kComponentOffsets[count - 1]) ? count : 0;
}

HeaderView GetGenDCComponentHeader(const Descriptor& descriptor, size_t index) {
    if (index >= GetGenDCComponentCount(descriptor)) {
        return {};
    }
    return descriptor.Header().At(descriptor.Header().Get(Container::kComponentOffsets[static_cast<uint32_t>(index)]));
}

uint32_t GetGenDCPartCount(HeaderView component) {
    return IsValidComponentHeader(component) ? component.Get(Component::kPartCount) : 0;
}

HeaderView GetGenDCPartHeader(const Descriptor& descriptor, HeaderView component, size_t index) {
    if (index >= GetGenDCPartCount(component)) {
        return {};
    }
    return descriptor.Header().At(component.Get(Component::kPartOffsets[static_cast<uint32_t>(index)]));
}

std::optional<Bytes> GetGenDCDataPointer(const Descriptor& descriptor) {
    const HeaderView header = descriptor.Header();
    return FindData(descriptor, header.Get(Container::kDataOffset), header.Get(Container::kDataSize));
}

std::optional<Bytes> GetGenDCDataPointer(const Descriptor& descriptor, HeaderView part) {
    return FindData(descriptor, part.Get(Part::kDataOffset), part.Get(Part::kDataSize));
}

}  // namespace Kovra::GenDC
