/*
 * Puts the public interface operations on top of their Internal counterparts and adds filtering
 * and sorting to the enumeration. Without a filter the devices go straight into the caller's list;
 * with one they pass through a temporary list, from which the matching ones are copied.
 */
#include <algorithm>

#include <kovra/Interface.h>

#include "runtime/Log.h"

namespace Kovra {

template <class Interface>
int CInterfaceBase<Interface>::EnumerateDevices(DeviceInfoList& list, const DeviceInfoList& filter, bool addToList) {
    if (!addToList) {
        list.clear();
    }
    // Entries that were there before keep their places: with 2 old entries and addToList set,
    // sorting starts at index 2. The returned count likewise covers just the new devices.
    const std::ptrdiff_t firstNew = std::ssize(list);
    int count = 0;
    if (filter.empty()) {
        count = InternalEnumerateDevices(list);
    } else {
        DeviceInfoList devices;
        InternalEnumerateDevices(devices);
        count = InternalApplyFilter(devices, filter, list);
    }
    std::sort(list.begin() + firstNew, list.end());
    return count;
}

template <class Interface>
int CInterfaceBase<Interface>::EnumerateDevices(DeviceInfoList& list, bool addToList) {
    return EnumerateDevices(list, DeviceInfoList(), addToList);
}

template <class Interface>
int CInterfaceBase<Interface>::InternalApplyFilter(const DeviceInfoList& devices, const DeviceInfoList& filter,
                                                   DeviceInfoList& list) {
    int kept = 0;
    for (const CDeviceInfo& device : devices) {
        // A device must have the properties of one entry, not of all entries. It is added once
        // even if several entries match.
        if (std::any_of(filter.begin(), filter.end(), [&](const auto& entry) { return device.IsSubset(entry); })) {
            list.push_back(device);
            ++kept;
        }
    }
    if (!devices.empty()) {
        KOVRA_LOG(Interface, Info,
                  "Filter containing %zu items applied to device list, count of devices before filter step = %zu, "
                  "after filter step = %d.",
                  filter.size(), devices.size(), kept);
    }
    return kept;
}

template <class Interface>
void CInterfaceBase<Interface>::Open() {
    InternalOpen();
}

template <class Interface>
void CInterfaceBase<Interface>::Close() {
    InternalClose();
}

template <class Interface>
bool CInterfaceBase<Interface>::IsOpen() const {
    return InternalIsOpen();
}

template <class Interface>
const CInterfaceInfo& CInterfaceBase<Interface>::GetInterfaceInfo() const {
    return InternalGetInterfaceInfo();
}

template <class Interface>
GenApi::INodeMap* CInterfaceBase<Interface>::GetNodeMap() {
    return InternalGetNodeMap();
}

// The member definitions are in this source file, so a further interface type needs its own
// instantiation here.
template class CInterfaceBase<IInterface>;

}  // namespace Kovra
