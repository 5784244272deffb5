#pragma once

#include "imagedata/GenDCDescriptor.h"

namespace Kovra::GenDC {

/// Whether the data of a two-dimensional part is enough for its size, pixel format and padding; true for a part of
/// another kind, or of a pixel format that is not known.
bool HoldsItsImage(HeaderView part);

/// Whether the descriptor is well-formed, all its headers lie inside it, and all its data lies inside the data memory.
/// Takes time in proportion to the descriptor's size, whatever it claims.
bool ValidateGenDCDescriptor(const Descriptor& descriptor);

/// Whether it is valid, and has all its parts in flow 0.
bool IsSupportedGenDcContainer(const Descriptor& descriptor);

}  // namespace Kovra::GenDC
