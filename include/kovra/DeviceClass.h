#pragma once

/// \file
/// The values of the "DeviceClass" property that the suite's transport layers use.

namespace Kovra {

inline constexpr char kDeviceClassUsb[] = "DravekUsb";
inline constexpr char kDeviceClassGigE[] = "DravekGigE";
inline constexpr char kDeviceClassCameraLink[] = "DravekCameraLink";
inline constexpr char kDeviceClassIpCam[] = "DravekIPCam";
inline constexpr char kDeviceClassCamEmu[] = "DravekCamEmu";

/// Every class that is reached through a GenTL producer begins with this.
inline constexpr char kDeviceClassGenTlPrefix[] = "DravekGTC";
inline constexpr char kDeviceClassGenTlU3v[] = "DravekGTC/Dravek/U3V";
inline constexpr char kDeviceClassGenTlGev[] = "DravekGTC/Dravek/GEV";
inline constexpr char kDeviceClassGenTlCxp[] = "DravekGTC/Dravek/CXP";

}  // namespace Kovra
