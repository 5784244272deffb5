#pragma once

#include <genicam/Export.h>
#include <kovra/DeviceAccessMode.h>
#include <kovra/DeviceInfo.h>
#include <kovra/Types.h>

namespace Kovra {

class IKovraDevice;

/// The reason behind an answer of IDeviceFactory::IsDeviceAccessible().
enum EDeviceAccessiblityInfo : int {
    DeviceAccessibility_Unknown,      ///< The transport layer cannot tell.
    DeviceAccessibility_Free,         ///< The device can be opened.
    DeviceAccessibility_InUse,        ///< Someone else has it open.
    DeviceAccessibility_Unreachable,  ///< It is gone or does not answer.
};

/// Finds, creates and destroys devices. Every operation may be called from several threads at once.
class KOVRA_API IDeviceFactory {
public:
    /// Appends the devices that pass \p filter (all of them, if it is empty) to \p list, which is cleared first unless
    /// \p addToList is set. Transport layers and interfaces return how many they found, CTlFactory the size of the
    /// list.
    virtual int EnumerateDevices(DeviceInfoList& list, const DeviceInfoList& filter, bool addToList = false) = 0;
    virtual int EnumerateDevices(DeviceInfoList& list, bool addToList = false) = 0;

    /// \deprecated Pass a CDeviceInfo instead of the full name.
    virtual IKovraDevice* CreateDevice(const String_t& fullName) = 0;

    /// Creates the one device that has all properties of \p info, and throws when none or several have them. The device
    /// is closed, and is the caller's until DestroyDevice(). What \p options mean is up to the transport layer.
    virtual IKovraDevice* CreateDevice(const CDeviceInfo& info, const GenICam::gcstring_vector& options) = 0;
    virtual IKovraDevice* CreateDevice(const CDeviceInfo& info) = 0;

    /// Like CreateDevice(), but takes the first of several matching devices.
    virtual IKovraDevice* CreateFirstDevice(const CDeviceInfo& info, const GenICam::gcstring_vector& options) = 0;
    virtual IKovraDevice* CreateFirstDevice(const CDeviceInfo& info = CDeviceInfo()) = 0;

    /// Destroys a device, open or not, together with its grabbers and node maps.
    virtual void DestroyDevice(IKovraDevice* device) = 0;

    /// Whether the device could be opened in \p modes at this moment. \p reason may be null.
    virtual bool IsDeviceAccessible(const CDeviceInfo& info, AccessModeSet modes, EDeviceAccessiblityInfo* reason) = 0;

protected:
    ~IDeviceFactory() = default;
};

}  // namespace Kovra
