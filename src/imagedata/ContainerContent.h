#pragma once

#include <memory>

#include <kovra/GrabResultPtr.h>

#include "imagedata/GenDCDescriptor.h"

namespace Kovra {

/// What a container and its components share: a descriptor that has been validated, or none, and whatever keeps it and
/// its data alive.
struct ContainerContent {
    GenDC::Descriptor descriptor;
    CGrabResultPtr grabResult;
    std::shared_ptr<const void> bytes;  // A loaded file, or the descriptor made up for a plain image.
};

}  // namespace Kovra
