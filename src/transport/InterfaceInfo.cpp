/*
 * Orders interface descriptions by device class first, then by interface ID within one class.
 */
#include <kovra/InterfaceInfo.h>

namespace Kovra {

bool CInterfaceInfo::operator<(const CInterfaceInfo& other) const {
    if (GetDeviceClass() != other.GetDeviceClass()) {
        return CInfoBase::operator<(other);
    }
    return GetInterfaceID() < other.GetInterfaceID();
}

}  // namespace Kovra
