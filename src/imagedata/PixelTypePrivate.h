#pragma once

#include <kovra/PixelType.h>

namespace Kovra {

/// Whether EPixelType lists the code, so that BitPerPixel accepts it. Not exported.
bool IsKnownPixelType(EPixelType pixelType);

}  // namespace Kovra
