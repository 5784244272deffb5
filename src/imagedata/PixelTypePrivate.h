#pragma once

#include <kovra/PixelType.h>

namespace Kovra {

/// Whether EPixelType lists the code, so that BitPerPixel accepts it. Not exported.
bool IsKnownPixelType(EPixelType pixelType);

/// Whether an image of a known pixel type needs more than \p availableBytes, as ComputeBufferSize counts them; also
/// where ComputeBufferSize refuses the geometry, as it does a size beyond 64 bits. False for a pixel type that is not
/// known, whose size cannot be told. Never throws. Not exported.
bool IsImageLargerThan(size_t availableBytes, EPixelType pixelType, uint32_t width, uint32_t height,
                       size_t paddingX = 0);

}  // namespace Kovra
