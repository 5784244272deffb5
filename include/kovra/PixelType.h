#pragma once

#include <cstddef>
#include <cstdint>

#include <genicam/Export.h>

namespace Kovra {

/// The layout of the pixels in an image buffer. Bits 16 to 23 of a code are its bits per pixel; bit 31 marks the
/// formats that the GenICam pixel format naming does not know.
enum EPixelType : int32_t {
    PixelType_Undefined = -1,

    // Monochrome
    PixelType_Mono1Packed = static_cast<int32_t>(0x8101000C),
    PixelType_Mono2Packed = static_cast<int32_t>(0x8102000D),
    PixelType_Mono4Packed = static_cast<int32_t>(0x8104000E),
    PixelType_Mono8 = 0x01080001,
    PixelType_Mono8signed = 0x01080002,
    PixelType_Mono10p = 0x010A0046,
    PixelType_Mono10Packed = 0x010C0004,
    PixelType_Mono12Packed = 0x010C0006,
    PixelType_Mono12p = 0x010C0047,
    PixelType_Mono10 = 0x01100003,
    PixelType_Mono12 = 0x01100005,
    PixelType_Mono16 = 0x01100007,

    // Bayer mosaics
    PixelType_BayerGR8 = 0x01080008,
    PixelType_BayerRG8 = 0x01080009,
    PixelType_BayerGB8 = 0x0108000A,
    PixelType_BayerBG8 = 0x0108000B,
    PixelType_BayerBG10p = 0x010A0052,
    PixelType_BayerGB10p = 0x010A0054,
    PixelType_BayerGR10p = 0x010A0056,
    PixelType_BayerRG10p = 0x010A0058,
    PixelType_BayerGR12Packed = 0x010C002A,
    PixelType_BayerRG12Packed = 0x010C002B,
    PixelType_BayerGB12Packed = 0x010C002C,
    PixelType_BayerBG12Packed = 0x010C002D,
    PixelType_BayerBG12p = 0x010C0053,
    PixelType_BayerGB12p = 0x010C0055,
    PixelType_BayerGR12p = 0x010C0057,
    PixelType_BayerRG12p = 0x010C0059,
    PixelType_BayerGR10 = 0x0110000C,
    PixelType_BayerRG10 = 0x0110000D,
    PixelType_BayerGB10 = 0x0110000E,
    PixelType_BayerBG10 = 0x0110000F,
    PixelType_BayerGR12 = 0x01100010,
    PixelType_BayerRG12 = 0x01100011,
    PixelType_BayerGB12 = 0x01100012,
    PixelType_BayerBG12 = 0x01100013,
    PixelType_BayerGR16 = 0x0110002E,
    PixelType_BayerRG16 = 0x0110002F,
    PixelType_BayerGB16 = 0x01100030,
    PixelType_BayerBG16 = 0x01100031,

    // Two colours per pixel
    PixelType_BiColorRGBG8 = 0x021000A5,
    PixelType_BiColorBGRG8 = 0x021000A6,
    PixelType_BiColorRGBG10p = 0x021400A8,
    PixelType_BiColorBGRG10p = 0x021400AA,
    PixelType_BiColorRGBG12p = 0x021800AC,
    PixelType_BiColorBGRG12p = 0x021800AE,
    PixelType_BiColorRGBG10 = 0x022000A7,
    PixelType_BiColorBGRG10 = 0x022000A9,
    PixelType_BiColorRGBG12 = 0x022000AB,
    PixelType_BiColorBGRG12 = 0x022000AD,

    // Red, green and blue
    PixelType_RGB8Packed = 0x02180014,
    PixelType_BGR8Packed = 0x02180015,
    PixelType_RGB8Planar = 0x02180021,
    PixelType_RGBA8Packed = 0x02200016,
    PixelType_BGRA8Packed = 0x02200017,
    PixelType_BGR10V1Packed = 0x0220001C,
    PixelType_BGR10V2Packed = 0x0220001D,
    PixelType_RGB12V1Packed = 0x02240034,
    PixelType_RGB10Packed = 0x02300018,
    PixelType_BGR10Packed = 0x02300019,
    PixelType_RGB10Planar = 0x02300022,
    PixelType_RGB12Packed = 0x0230001A,
    PixelType_BGR12Packed = 0x0230001B,
    PixelType_RGB12Planar = 0x02300023,
    PixelType_RGB16Packed = 0x02300033,
    PixelType_RGB16Planar = 0x02300024,

    // Luma and chroma
    PixelType_YUV411Packed = 0x020C001E,
    PixelType_YCbCr420_8_YY_CbCr_Semiplanar = 0x020C0112,
    PixelType_YCbCr420_8_Planar = static_cast<int32_t>(0x820C0040),
    PixelType_YUV422Packed = 0x0210001F,
    PixelType_YUV422_8_UYVY = PixelType_YUV422Packed,
    PixelType_YUV422_YUYV_Packed = 0x02100032,
    PixelType_YUV422_8 = PixelType_YUV422_YUYV_Packed,
    PixelType_YCbCr422_8_YY_CbCr_Semiplanar = 0x02100113,
    PixelType_YCbCr422_8_Planar = static_cast<int32_t>(0x82100042),
    PixelType_YUV444Packed = 0x02180020,
    PixelType_YCbCr444_8_Planar = static_cast<int32_t>(0x82180044),

    // 3D data
    PixelType_Coord3D_C8 = 0x010800B1,
    PixelType_Confidence8 = 0x010800C6,
    PixelType_Coord3D_C16 = 0x011000B8,
    PixelType_Confidence16 = 0x011000C7,
    PixelType_Coord3D_ABC32f = 0x026000C0,

    // Plain numbers
    PixelType_Data8 = 0x01080116,
    PixelType_Data8s = 0x01080117,
    PixelType_Error8 = static_cast<int32_t>(0x81080001),
    PixelType_Data16 = 0x01100118,
    PixelType_Data16s = 0x01100119,
    PixelType_Data32 = 0x0120011A,
    PixelType_Data32s = 0x0120011B,
    PixelType_Data32f = 0x0120011C,
    PixelType_Data64 = 0x0140011D,
    PixelType_Data64s = 0x0140011E,
    PixelType_Data64f = 0x0140011F,
    PixelType_Double = static_cast<int32_t>(0x81400100),
};

// The functions below may be called from any thread. They throw InvalidArgumentException for a code that is not listed
// above, and for a size so large that it must have been a negative number.

/// The significant bits of one sample. Not defined for PixelType_Coord3D_ABC32f.
KOVRA_API uint32_t BitDepth(EPixelType pixelType);

/// The bits that one pixel occupies in the buffer, over all planes.
KOVRA_API uint32_t BitPerPixel(EPixelType pixelType);

/// The channels of one pixel. Not defined for PixelType_YUV411Packed, nor where the planes differ in size.
KOVRA_API uint32_t SamplesPerPixel(EPixelType pixelType);

/// Computes the bytes from one row of a plane to the next.
/// \return false, with \p strideBytes unchanged, where there is no such number: the type is undefined, its planes
/// differ in size, or unpadded rows do not end on a byte.
KOVRA_API bool ComputeStride(size_t& strideBytes, EPixelType pixelType, uint32_t width, size_t paddingX = 0);

/// The bytes that \p strideBytes leaves at the end of a row.
/// \throws InvalidArgumentException also if a row does not fit the stride, or if the planes differ in size.
KOVRA_API size_t ComputePaddingX(size_t strideBytes, EPixelType pixelType, uint32_t width);

/// The bytes of a whole image. Unpadded rows follow each other bit by bit; padded rows each start on a byte.
/// \throws InvalidArgumentException also if the size does not fit 64 bits.
KOVRA_API size_t ComputeBufferSize(EPixelType pixelType, uint32_t width, uint32_t height, size_t paddingX = 0);

}  // namespace Kovra
