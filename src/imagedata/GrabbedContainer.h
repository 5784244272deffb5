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

/// The bytes from the start of the buffer that are known to hold data: the payload, as far as the buffer size allows
/// where it is known; without a payload size, the buffer; none where neither size is known, nor without a buffer.
size_t KnownDataSize(const GrabResult& grabResult);

}  // namespace Kovra
