#pragma once

#include <cstdint>

#include <kovra/PixelType.h>

namespace Kovra {

/// The bits of one unpadded row of one plane. Not exported.
/// \throws InvalidArgumentException for a negative width, an unknown code, or planes that differ in size.
uint64_t ComputeBitsPerRow(EPixelType pixelType, uint32_t width);

}  // namespace Kovra
