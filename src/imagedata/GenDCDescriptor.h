#pragma once

#include <cstdint>
#include <optional>

#include "imagedata/GenDCHeaders.h"

namespace Kovra::GenDC {

/// A container's descriptor, with the memory that its data must lie in. Owns neither.
///
/// Data offsets count from the descriptor's first byte even where the data lies in other memory, before or after it.
/// They are two's-complement numbers, added and subtracted as unsigned ones.
class Descriptor {
public:
    /// No descriptor, and so no components.
    Descriptor() = default;

    /// \p bytes start with the descriptor, and are cut to the size that it claims.
    Descriptor(Bytes bytes, Bytes dataMemory);

    HeaderView Header() const { return m_header; }
    Bytes DataMemory() const { return m_dataMemory; }

private:
    HeaderView m_header;
    Bytes m_dataMemory;
};

/// Whether the size that a header claims is enough for its fields, and fits the descriptor.
bool HasSoundSize(HeaderView header, Field<uint32_t> sizeField, uint64_t minimum);

/// The data offset that leads from a descriptor to its data.
uint64_t DataOffset(const void* descriptor, const void* data);

// These are safe on any bytes. A header that does not exist is empty, a descriptor that is too short to list all its
// components has none, and a component header that is not sound has no parts.
uint32_t GetGenDCComponentCount(const Descriptor& descriptor);
HeaderView GetGenDCComponentHeader(const Descriptor& descriptor, size_t index);
uint32_t GetGenDCPartCount(HeaderView component);
HeaderView GetGenDCPartHeader(const Descriptor& descriptor, HeaderView component, size_t index);

/// The data of the whole container, and of one part; nothing if it reaches outside the data memory. Data of size 0 is
/// always found, if need be at a null address.
std::optional<Bytes> GetGenDCDataPointer(const Descriptor& descriptor);
std::optional<Bytes> GetGenDCDataPointer(const Descriptor& descriptor, HeaderView part);

/// Calls visit(HeaderView) with each part of each component. Only in a valid descriptor is their number bounded by
/// its size.
void ForEachPart(const Descriptor& descriptor, const auto& visit) {
    for (uint32_t c = 0; c < GetGenDCComponentCount(descriptor); ++c) {
        const HeaderView component = GetGenDCComponentHeader(descriptor, c);
        for (uint32_t p = 0; p < GetGenDCPartCount(component); ++p) {
            visit(GetGenDCPartHeader(descriptor, component, p));
        }
    }
}

}  // namespace Kovra::GenDC
