#pragma once

#include <memory>

#include <kovra/DeviceInfo.h>

namespace Kovra {

/// Parses KOVRA_DEVICE_FILTER, as in "DeviceClass = A && ModelName = B || SerialNumber = 1", and makes it the answer of
/// GetGlobalDeviceFilterInstance() if it has any entry. What is malformed is passed over.
void InstallGlobalDeviceFilter();

/// Withdraws the process-wide filter and hands it to the caller.
std::unique_ptr<DeviceInfoList> TakeGlobalDeviceFilter();

/// False when the process-wide filter names device classes and this is none of them.
bool PassesGlobalDeviceFilter(const String_t& deviceClass);

}  // namespace Kovra
