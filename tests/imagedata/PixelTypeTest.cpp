#include <optional>

#include <gtest/gtest.h>

#include <kovra/PixelType.h>

#include "support/Throws.h"

namespace Kovra {
namespace {

constexpr uint32_t kNegative32 = 0x80000000;
constexpr size_t kNegative64 = size_t{1} << 63;
constexpr auto kUnlisted = static_cast<EPixelType>(0x01080003);

TEST(PixelType, AnswersDepthBitsAndSamples) {
    const struct {
        EPixelType type;
        uint32_t depth, bits, samples;
    } cases[] = {
        {PixelType_Mono1Packed, 1, 1, 1},        {PixelType_Mono8, 8, 8, 1},
        {PixelType_Mono10Packed, 10, 12, 1},     {PixelType_BayerRG12, 12, 16, 1},
        {PixelType_YUV422_8, 8, 16, 2},          {PixelType_BGRA8Packed, 8, 32, 4},
        {PixelType_BGR10V2Packed, 10, 32, 3},    {PixelType_RGB16Planar, 16, 48, 3},
        {PixelType_YCbCr444_8_Planar, 8, 24, 3}, {PixelType_Double, 64, 64, 1},
    };
    for (const auto& row : cases) {
        EXPECT_EQ(BitDepth(row.type), row.depth) << row.type;
        EXPECT_EQ(BitPerPixel(row.type), row.bits) << row.type;
        EXPECT_EQ(SamplesPerPixel(row.type), row.samples) << row.type;
    }
}

TEST(PixelType, EachPropertyIsRejectedOnItsOwn) {
    EXPECT_EQ(BitPerPixel(PixelType_Coord3D_ABC32f), 96U);
    EXPECT_THROWS_WITH(BitDepth(PixelType_Coord3D_ABC32f), InvalidArgumentException,
                       "Invalid pixel type. Bit depth not defined for pixel type 39846080.");
    EXPECT_EQ(BitDepth(PixelType_YUV411Packed), 8U);
    EXPECT_THROWS_WITH(SamplesPerPixel(PixelType_YUV411Packed), InvalidArgumentException,
                       "Samples per pixel not defined");
    EXPECT_THROWS_WITH(BitPerPixel(PixelType_Undefined), InvalidArgumentException,
                       "Pixel size in bit not defined for pixel type -1.");
    EXPECT_THROWS_WITH(BitPerPixel(kUnlisted), InvalidArgumentException, "Pixel size in bit not defined");
}

TEST(PixelType, StrideExistsOnlyForRowsOfWholeBytes) {
    const struct {
        EPixelType type;
        uint32_t width;
        size_t paddingX;
        std::optional<size_t> stride;
    } cases[] = {
        {PixelType_Mono12Packed, 4, 0, 6},
        {PixelType_Mono12Packed, 3, 0, std::nullopt},
        {PixelType_Mono12Packed, 3, 1, 6},
        {PixelType_RGB8Planar, 10, 2, 12},
        {PixelType_Data64, INT32_MAX, 0, size_t{INT32_MAX} * 8},
        {PixelType_Undefined, kNegative32, 0, std::nullopt},
        {PixelType_YCbCr422_8_YY_CbCr_Semiplanar, 4, kNegative64, std::nullopt},
    };
    for (const auto& row : cases) {
        size_t stride = 777;
        EXPECT_EQ(ComputeStride(stride, row.type, row.width, row.paddingX), row.stride.has_value()) << row.type;
        EXPECT_EQ(stride, row.stride.value_or(777)) << row.type;
    }
}

TEST(PixelType, PaddingIsWhatTheStrideLeaves) {
    EXPECT_EQ(ComputePaddingX(10, PixelType_Mono8, 8), 2U);
    EXPECT_EQ(ComputePaddingX(5, PixelType_Mono12Packed, 3), 0U);
    EXPECT_THROWS_WITH(ComputePaddingX(7, PixelType_Mono8, 8), InvalidArgumentException,
                       "stride value 7 is too small. The minimum valid stride value is 8");
    EXPECT_THROWS_WITH(ComputePaddingX(8, PixelType_YCbCr420_8_Planar, 8), InvalidArgumentException,
                       "The image planes are of different sizes.");
}

TEST(PixelType, BufferSizeCoversAllPlanes) {
    const struct {
        EPixelType type;
        uint32_t width, height;
        size_t paddingX, size;
    } cases[] = {
        {PixelType_Mono12Packed, 3, 3, 0, 14},
        {PixelType_Mono12Packed, 3, 3, 1, 18},
        {PixelType_RGB8Planar, 10, 2, 0, 60},
        {PixelType_RGB8Planar, 10, 2, 1, 66},
        {PixelType_YCbCr420_8_YY_CbCr_Semiplanar, 5, 5, 0, 43},
        {PixelType_YCbCr420_8_Planar, 5, 5, 1, 48},
        {PixelType_YCbCr422_8_YY_CbCr_Semiplanar, 5, 4, 0, 44},
        {PixelType_Mono8, 7, 0, 3, 0},
        // The number of bits does not fit 64 bits, but that of bytes does.
        {PixelType_Mono16, INT32_MAX, INT32_MAX, 0, size_t{INT32_MAX} * INT32_MAX * 2},
    };
    for (const auto& row : cases) {
        EXPECT_EQ(ComputeBufferSize(row.type, row.width, row.height, row.paddingX), row.size) << row.type;
    }
}

TEST(PixelType, BufferSizeNeverWraps) {
    EXPECT_THROW(ComputeBufferSize(PixelType_Data64, INT32_MAX, INT32_MAX, 0), InvalidArgumentException);
    EXPECT_THROW(ComputeBufferSize(PixelType_Mono8, 1, 2, INT64_MAX), InvalidArgumentException);
    EXPECT_THROW(ComputeBufferSize(PixelType_YCbCr422_8_Planar, 1, 1, INT64_MAX), InvalidArgumentException);
}

TEST(PixelType, NegativeArgumentsAreReportedBeforeTheCode) {
    size_t stride = 0;
    EXPECT_THROWS_WITH(ComputeBufferSize(kUnlisted, kNegative32, kNegative32, kNegative64), InvalidArgumentException,
                       "The unsigned height parameter value exceeds the maximum allowed value.");
    EXPECT_THROWS_WITH(ComputeBufferSize(kUnlisted, kNegative32, 1, kNegative64), InvalidArgumentException, "paddingX");
    EXPECT_THROWS_WITH(ComputeBufferSize(kUnlisted, kNegative32, 1, 0), InvalidArgumentException, "width");
    EXPECT_THROWS_WITH(ComputeStride(stride, kUnlisted, kNegative32, kNegative64), InvalidArgumentException,
                       "paddingX");
    EXPECT_THROWS_WITH(ComputePaddingX(kNegative64, kUnlisted, kNegative32), InvalidArgumentException, "strideBytes");
}

}  // namespace
}  // namespace Kovra
