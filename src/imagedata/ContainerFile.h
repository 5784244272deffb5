#pragma once

#include <kovra/Types.h>

#include "imagedata/ContainerContent.h"

namespace Kovra {

/// A container file is a GenDC descriptor followed by its data. These throw as CKovraDataContainer::Load and Save do.
ContainerContent LoadFromFile(const String_t& fileName);
void SaveToFile(const GenDC::Descriptor& descriptor, const String_t& fileName);

}  // namespace Kovra
