#pragma once

#include <kovra/GrabResultPtr.h>
#include <kovra/Result.h>

#include "imagedata/ContainerContent.h"

namespace Kovra {

/// Presents a grab as a GenDC container; throws as the constructors of CKovraDataContainer do.
ContainerContent InitFromGrabResult(const CGrabResultPtr& grabResult);
ContainerContent InitFromGrabResult(const GrabResult& grabResult);

/// The bytes that start with a GenDC payload's descriptor, as far as they are known to exist.
GenDC::Bytes DescriptorBytesOf(const GrabResult& grabResult);

}  // namespace Kovra
