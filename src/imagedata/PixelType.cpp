/*
 * Works out what a pixel type means for memory: bits per pixel, samples, stride, padding and
 * buffer size. A table supplies bit depth, sample count and plane layout, while the bits per pixel
 * are read from the type's own number. Buffer sizes are computed in 128 bits and checked before
 * they are narrowed. Undefined properties and arguments that look negative throw; ComputeStride
 * also returns false for layouts without a stride in whole bytes, and IsImageLargerThan turns
 * exceptions into true.
 */
#include <algorithm>
#include <array>
#include <type_traits>

#include <genicam/Exception.h>
#include <kovra/PixelType.h>

#include "imagedata/PixelTypePrivate.h"

namespace Kovra {
namespace {

enum class Planes {
    One,
    // The bits of a pixel are split evenly over three planes, so 24 bits per pixel make 8 in each.
    ThreeEqual,
    Chroma422,  // After the luma come as many rows of chroma.
    Chroma420,  // After the luma come half as many rows of chroma.
};

// Marks a property that a format does not have; Defined turns it into an exception.
constexpr uint32_t kNone = 0;

// The memory that a pixel takes is not stored here, since bitDepth times samples need not equal
// it; BitPerPixel has that number.
struct PixelFormat {
    EPixelType type;
    uint32_t bitDepth;
    uint32_t samples;
    Planes planes = Planes::One;
};

// Sorting at compile time lets the rows stand in any order, while FormatOf's binary search needs
// them ordered by type.
constexpr auto SortedByType(auto formats) {
    std::sort(formats.begin(), formats.end(), [](const auto& a, const auto& b) { return a.type < b.type; });
    return formats;
}

constexpr auto kFormats = SortedByType(std::to_array<PixelFormat>({
    {PixelType_Mono1Packed, 1, 1},
    {PixelType_Mono2Packed, 2, 1},
    {PixelType_Mono4Packed, 4, 1},
    {PixelType_Mono8, 8, 1},
    {PixelType_Mono8signed, 8, 1},
    {PixelType_BayerGR8, 8, 1},
    {PixelType_BayerRG8, 8, 1},
    {PixelType_BayerGB8, 8, 1},
    {PixelType_BayerBG8, 8, 1},
    {PixelType_Coord3D_C8, 8, 1},
    {PixelType_Confidence8, 8, 1},
    {PixelType_Data8, 8, 1},
    {PixelType_Data8s, 8, 1},
    {PixelType_Error8, 8, 1},
    {PixelType_Mono10p, 10, 1},
    {PixelType_BayerBG10p, 10, 1},
    {PixelType_BayerGB10p, 10, 1},
    {PixelType_BayerGR10p, 10, 1},
    {PixelType_BayerRG10p, 10, 1},
    {PixelType_Mono10Packed, 10, 1},
    {PixelType_Mono12Packed, 12, 1},
    {PixelType_BayerGR12Packed, 12, 1},
    {PixelType_BayerRG12Packed, 12, 1},
    {PixelType_BayerGB12Packed, 12, 1},
    {PixelType_BayerBG12Packed, 12, 1},
    {PixelType_Mono12p, 12, 1},
    {PixelType_BayerBG12p, 12, 1},
    {PixelType_BayerGB12p, 12, 1},
    {PixelType_BayerGR12p, 12, 1},
    {PixelType_BayerRG12p, 12, 1},
    {PixelType_YUV411Packed, 8, kNone},
    {PixelType_YCbCr420_8_YY_CbCr_Semiplanar, 8, kNone, Planes::Chroma420},
    {PixelType_YCbCr420_8_Planar, 8, kNone, Planes::Chroma420},
    {PixelType_Mono10, 10, 1},
    {PixelType_BayerGR10, 10, 1},
    {PixelType_BayerRG10, 10, 1},
    {PixelType_BayerGB10, 10, 1},
    {PixelType_BayerBG10, 10, 1},
    {PixelType_Mono12, 12, 1},
    {PixelType_BayerGR12, 12, 1},
    {PixelType_BayerRG12, 12, 1},
    {PixelType_BayerGB12, 12, 1},
    {PixelType_BayerBG12, 12, 1},
    {PixelType_Mono16, 16, 1},
    {PixelType_BayerGR16, 16, 1},
    {PixelType_BayerRG16, 16, 1},
    {PixelType_BayerGB16, 16, 1},
    {PixelType_BayerBG16, 16, 1},
    {PixelType_Coord3D_C16, 16, 1},
    {PixelType_Confidence16, 16, 1},
    {PixelType_Data16, 16, 1},
    {PixelType_Data16s, 16, 1},
    {PixelType_YUV422Packed, 8, 2},
    {PixelType_YUV422_YUYV_Packed, 8, 2},
    {PixelType_BiColorRGBG8, 8, 2},
    {PixelType_BiColorBGRG8, 8, 2},
    {PixelType_YCbCr422_8_YY_CbCr_Semiplanar, 8, kNone, Planes::Chroma422},
    {PixelType_YCbCr422_8_Planar, 8, kNone, Planes::Chroma422},
    {PixelType_BiColorRGBG10p, 10, 2},
    {PixelType_BiColorBGRG10p, 10, 2},
    {PixelType_RGB8Packed, 8, 3},
    {PixelType_BGR8Packed, 8, 3},
    {PixelType_YUV444Packed, 8, 3},
    {PixelType_RGB8Planar, 8, 3, Planes::ThreeEqual},
    {PixelType_YCbCr444_8_Planar, 8, 3, Planes::ThreeEqual},
    {PixelType_BiColorRGBG12p, 12, 2},
    {PixelType_BiColorBGRG12p, 12, 2},
    {PixelType_RGBA8Packed, 8, 4},
    {PixelType_BGRA8Packed, 8, 4},
    {PixelType_BGR10V1Packed, 10, 3},
    {PixelType_BGR10V2Packed, 10, 3},
    {PixelType_BiColorRGBG10, 10, 2},
    {PixelType_BiColorBGRG10, 10, 2},
    {PixelType_BiColorRGBG12, 12, 2},
    {PixelType_BiColorBGRG12, 12, 2},
    {PixelType_Data32, 32, 1},
    {PixelType_Data32s, 32, 1},
    {PixelType_Data32f, 32, 1},
    {PixelType_RGB12V1Packed, 12, 3},
    {PixelType_RGB10Packed, 10, 3},
    {PixelType_BGR10Packed, 10, 3},
    {PixelType_RGB10Planar, 10, 3, Planes::ThreeEqual},
    {PixelType_RGB12Packed, 12, 3},
    {PixelType_BGR12Packed, 12, 3},
    {PixelType_RGB12Planar, 12, 3, Planes::ThreeEqual},
    {PixelType_RGB16Packed, 16, 3},
    {PixelType_RGB16Planar, 16, 3, Planes::ThreeEqual},
    {PixelType_Data64, 64, 1},
    {PixelType_Data64s, 64, 1},
    {PixelType_Data64f, 64, 1},
    {PixelType_Double, 64, 1},
    {PixelType_Coord3D_ABC32f, kNone, 3},
}));

// Answers for types that have no row. Its undefined type is what IsKnownPixelType looks for.
constexpr PixelFormat kUnknownFormat{PixelType_Undefined, kNone, kNone};

const PixelFormat& FormatOf(EPixelType type) {
    // Finds the first row whose type is not below the wanted one. That may be the end or a
    // different type, hence both tests after it.
    const auto found = std::partition_point(kFormats.begin(), kFormats.end(),
                                            [type](const PixelFormat& format) { return format.type < type; });
    return found != kFormats.end() && found->type == type ? *found : kUnknownFormat;
}

bool HasUnequalPlanes(const PixelFormat& format) {
    return format.planes == Planes::Chroma422 || format.planes == Planes::Chroma420;
}

constexpr uint32_t EqualPlaneCount(const PixelFormat& format) { return format.planes == Planes::ThreeEqual ? 3 : 1; }

// Bits 16 to 23 of the type's number hold the bits per pixel: 0x01080001 gives 0x08, which is 8.
constexpr uint32_t BitsInCode(EPixelType type) { return (static_cast<uint32_t>(type) >> 16) & 0xFF; }

// Keeps the division in ComputeBitsPerRow free of a remainder for each format in the table.
static_assert(std::all_of(kFormats.begin(), kFormats.end(),
                          [](const PixelFormat& format) {
                              return BitsInCode(format.type) % EqualPlaneCount(format) == 0;
                          }),
              "The value of bit per pixel is not divisible by the number of planes.");

uint32_t Defined(uint32_t value, const char* property, EPixelType type) {
    if (value == kNone) {
        GENICAM_THROW(InvalidArgumentException, "Invalid pixel type. %s not defined for pixel type %d.", property,
                      type);
    }
    return value;
}

// Reads the value as a signed number of the same width: for 32 bits, 2147483647 still passes,
// while 4294967295 reads as -1 and throws.
template <class Unsigned>
void RejectNegative(Unsigned value, const char* parameter) {
    if (static_cast<std::make_signed_t<Unsigned>>(value) < 0) {
        GENICAM_THROW(InvalidArgumentException,
                      "The unsigned %s parameter value exceeds the maximum allowed value. Probably a negative value "
                      "has been passed.",
                      parameter);
    }
}

// Holds any size that the arguments can describe.
using WideSize = __uint128_t;

// Rounds up: 10 bits and 16 bits both take 2 bytes.
constexpr auto WholeBytes(auto bits) { return (bits + 7) / 8; }

// Luma takes one byte per pixel, and chroma rows are rounded up to an even length. For 5 by 3
// pixels without padding, luma is 3 rows of 5 bytes. Chroma420 adds (3 + 1) / 2 = 2 rows of 6, 27
// bytes in all; Chroma422 adds 3 rows of 6, 33 in all. The caller has limited height to 31 bits,
// so height + 1 cannot wrap.
WideSize SizeOfUnequalPlanes(const PixelFormat& format, uint32_t width, uint32_t height, size_t paddingX) {
    const WideSize lumaRowBytes = WideSize{width} + paddingX;
    const WideSize chromaRowBytes = lumaRowBytes + lumaRowBytes % 2;
    const uint32_t chromaRows = format.planes == Planes::Chroma420 ? (height + 1) / 2 : height;
    return height * lumaRowBytes + chromaRows * chromaRowBytes;
}

// Without padding, rows follow each other bit by bit and only the total is rounded up; with
// padding, each row is rounded up first. Three rows of 10 bits take 30 bits, so 4 bytes; with a
// padding of 1 they take 3 * (2 + 1) = 9.
WideSize SizeOfEqualPlanes(const PixelFormat& format, uint64_t bitsPerRow, uint32_t height, size_t paddingX) {
    const WideSize rows = WideSize{height} * EqualPlaneCount(format);
    return paddingX == 0 ? WholeBytes(rows * bitsPerRow) : rows * (WholeBytes(bitsPerRow) + paddingX);
}

// The bits of one unpadded row of one plane.
uint64_t ComputeBitsPerRow(EPixelType pixelType, uint32_t width) {
    RejectNegative(width, "width");
    const uint32_t bitsPerPixel = BitPerPixel(pixelType);
    const PixelFormat& format = FormatOf(pixelType);
    if (HasUnequalPlanes(format)) {
        GENICAM_THROW(InvalidArgumentException, "Cannot compute stride. The image planes are of different sizes.");
    }
    // At most 255 bits times a width below 2^31 fits easily into 64 bits.
    return uint64_t{bitsPerPixel / EqualPlaneCount(format)} * width;
}

}  // namespace

uint32_t BitDepth(EPixelType pixelType) { return Defined(FormatOf(pixelType).bitDepth, "Bit depth", pixelType); }

uint32_t BitPerPixel(EPixelType pixelType) {
    // The table is asked first, because the number of an unknown type would still yield some bit
    // count.
    return Defined(IsKnownPixelType(pixelType) ? BitsInCode(pixelType) : kNone, "Pixel size in bit", pixelType);
}

// Also throws for known formats whose row has no sample count, such as PixelType_YUV411Packed.
uint32_t SamplesPerPixel(EPixelType pixelType) {
    return Defined(FormatOf(pixelType).samples, "Samples per pixel", pixelType);
}

bool IsKnownPixelType(EPixelType pixelType) { return FormatOf(pixelType).type != PixelType_Undefined; }

// Sets strideBytes only when it returns true. At 10 bits in a row per pixel, a width of 4 gives 40
// bits and a stride of 5; a width of 5 gives 50 bits, which end inside a byte, so the answer is
// false. With a paddingX of 1, the same row is rounded up to 7 bytes and the stride is 8. Types
// that are unknown but not undefined throw.
bool ComputeStride(size_t& strideBytes, EPixelType pixelType, uint32_t width, size_t paddingX) {
    if (pixelType == PixelType_Undefined || HasUnequalPlanes(FormatOf(pixelType))) {
        return false;
    }
    RejectNegative(paddingX, "paddingX");
    const uint64_t bits = ComputeBitsPerRow(pixelType, width);
    if (paddingX == 0 && bits % 8 != 0) {
        return false;
    }
    strideBytes = WholeBytes(bits) + paddingX;
    return true;
}

// The reverse of ComputeStride: 5 pixels of 10 bits need 7 bytes, so a stride of 8 gives a padding
// of 1, and a stride of 6 throws. Formats with unequal planes throw as well.
size_t ComputePaddingX(size_t strideBytes, EPixelType pixelType, uint32_t width) {
    RejectNegative(strideBytes, "strideBytes");
    const size_t minimum = WholeBytes(ComputeBitsPerRow(pixelType, width));
    if (strideBytes < minimum) {
        GENICAM_THROW(
            InvalidArgumentException,
            "Cannot compute paddingX. The given stride value %zu is too small. The minimum valid stride value is %zu",
            strideBytes, minimum);
    }
    return strideBytes - minimum;
}

size_t ComputeBufferSize(EPixelType pixelType, uint32_t width, uint32_t height, size_t paddingX) {
    RejectNegative(height, "height");
    RejectNegative(paddingX, "paddingX");
    const PixelFormat& format = FormatOf(pixelType);
    // Unequal planes need their own formula, since ComputeBitsPerRow throws for them.
    const WideSize size = HasUnequalPlanes(format)
                              ? SizeOfUnequalPlanes(format, width, height, paddingX)
                              : SizeOfEqualPlanes(format, ComputeBitsPerRow(pixelType, width), height, paddingX);
    // The size is still exact here; after the cast, an overflow could no longer be seen.
    if (size > SIZE_MAX) {
        GENICAM_THROW(InvalidArgumentException,
                      "Cannot compute buffer size. The size exceeds the maximum allowed value.");
    }
    return static_cast<size_t>(size);
}

// False does not prove that the image fits, because an unknown type has no size to compare and
// gives false too. An image of exactly availableBytes is not larger.
bool IsImageLargerThan(size_t availableBytes, EPixelType pixelType, uint32_t width, uint32_t height, size_t paddingX) {
    if (!IsKnownPixelType(pixelType)) {
        return false;
    }
    try {
        return ComputeBufferSize(pixelType, width, height, paddingX) > availableBytes;
    } catch (const GenICam::GenericException&) {
        return true;  // It has more bytes than any memory.
    }
}

}  // namespace Kovra
