#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <type_traits>

/// The layout of GenDC headers, and the one way to read and write them.
namespace Kovra::GenDC {

static_assert(std::endian::native == std::endian::little, "GenDC fields are copied without swapping their bytes");

using Bytes = std::span<const std::byte>;

/// A field of type T, at an offset from the start of its header.
template <class T>
struct Field {
    uint64_t offset;

    /// Where the field is the first element of an array, the other elements.
    constexpr Field operator[](uint32_t index) const { return {offset + uint64_t{index} * sizeof(T)}; }
};

namespace Container {
constexpr Field<uint32_t> kSignature{0};
constexpr Field<uint8_t> kVersionMajor{4};
constexpr Field<uint8_t> kVersionMinor{5};
constexpr Field<uint8_t> kReservedAfterVersion{7};
constexpr Field<uint16_t> kHeaderType{8};
constexpr Field<uint16_t> kFlags{10};
constexpr Field<uint32_t> kHeaderSize{12};
constexpr Field<uint8_t> kReserved8{25};
constexpr Field<uint16_t> kReserved16{26};
constexpr Field<uint32_t> kReserved32{28};
constexpr Field<uint64_t> kDataSize{32};
constexpr Field<uint64_t> kDataOffset{40};
constexpr Field<uint32_t> kDescriptorSize{48};
constexpr Field<uint32_t> kComponentCount{52};
constexpr Field<uint64_t> kComponentOffsets{56};

constexpr uint32_t kSignatureValue = 'G' | 'N' << 8 | 'D' << 16 | 'C' << 24;
constexpr uint16_t kType = 0x1000;
constexpr uint16_t kFlagComponentsMayBeInvalid = 2;
}  // namespace Container

namespace Component {
constexpr Field<uint16_t> kHeaderType{0};
constexpr Field<uint16_t> kFlags{2};
constexpr Field<uint32_t> kHeaderSize{4};
constexpr Field<uint16_t> kSourceId{12};
constexpr Field<uint32_t> kOffsetX{16};
constexpr Field<uint32_t> kOffsetY{20};
constexpr Field<uint64_t> kTimeStamp{24};
constexpr Field<uint64_t> kTypeId{32};
constexpr Field<uint32_t> kFormat{40};
constexpr Field<uint16_t> kPartCount{46};
constexpr Field<uint64_t> kPartOffsets{48};

constexpr uint16_t kType = 0x2000;
constexpr uint16_t kFlagInvalid = 1;

constexpr bool IsCustomTypeId(uint64_t typeId) { return typeId >= 0xFF00 && typeId <= 0xFFFE; }
}  // namespace Component

namespace Part {
constexpr Field<uint16_t> kHeaderType{0};
constexpr Field<uint16_t> kFlags{2};
constexpr Field<uint32_t> kHeaderSize{4};
constexpr Field<uint32_t> kFormat{8};
constexpr Field<uint16_t> kReserved{12};
constexpr Field<uint16_t> kFlowId{14};
constexpr Field<uint64_t> kFlowOffset{16};
constexpr Field<uint64_t> kDataSize{24};
constexpr Field<uint64_t> kDataOffset{32};
constexpr uint32_t kCommonHeaderSize = 40;
// What follows depends on the header type.
constexpr Field<uint32_t> kSizeX{40};
constexpr Field<uint32_t> kSizeY{44};
constexpr Field<uint16_t> kPaddingX{48};
constexpr Field<uint16_t> kPaddingY{50};
constexpr Field<uint32_t> kInfoReserved{52};
constexpr Field<uint8_t> kH264Flags{58};

constexpr uint16_t kTypeChunkMetadata = 0x4000;
constexpr uint16_t kTypeXmlMetadata = 0x4001;
constexpr uint16_t kType1D = 0x4100;
constexpr uint16_t kType2D = 0x4200;
constexpr uint16_t kType2DJpeg = 0x4201;
constexpr uint16_t kType2DJpeg2000 = 0x4202;
constexpr uint16_t kType2DH264 = 0x4203;
}  // namespace Part

/// The bytes from the start of a header to the end of its descriptor. They need not be aligned, and no access leaves
/// them: a field that lies outside reads as 0, and is not written.
template <class Byte>
class HeaderViewT {
public:
    HeaderViewT() = default;
    explicit HeaderViewT(std::span<Byte> bytes) : m_bytes(bytes) {}

    std::span<Byte> Span() const { return m_bytes; }
    bool IsEmpty() const { return m_bytes.empty(); }

    /// The header at an offset from this one; empty if it would start outside.
    HeaderViewT At(uint64_t offset) const {
        return offset < m_bytes.size() ? HeaderViewT(m_bytes.subspan(offset)) : HeaderViewT();
    }

    template <class T>
    bool Holds(Field<T> field) const {
        return field.offset <= m_bytes.size() && sizeof(T) <= m_bytes.size() - field.offset;
    }

    template <class T>
    T Get(Field<T> field) const {
        T value = 0;
        if (Holds(field)) {
            std::memcpy(&value, m_bytes.data() + field.offset, sizeof value);
        }
        return value;
    }

    template <class T>
    void Set(Field<T> field, std::type_identity_t<T> value) const {
        if (Holds(field)) {
            std::memcpy(m_bytes.data() + field.offset, &value, sizeof value);
        }
    }

private:
    std::span<Byte> m_bytes;
};

using HeaderView = HeaderViewT<const std::byte>;
using HeaderWriter = HeaderViewT<std::byte>;

}  // namespace Kovra::GenDC
