#pragma once

#include <cstdint>

#include <kovra/PixelType.h>

namespace Kovra {

/// Whether EPixelType lists the code, so that BitPerPixel accepts it. Not exported.
bool IsKnownPixelType(EPixelType pixelType);

/// The bits of one unpadded row of one plane. Not exported.
/// \throws InvalidArgumentException for a negative width, an unknown code, or planes that differ in size.
uint64_t ComputeBitsPerRow(EPixelType pixelType, uint32_t width);

}  // namespace Kovra
