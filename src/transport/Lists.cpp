/*
 * Instantiates the list templates for the four element types and sorts defect pixels. A change of
 * an element's size fails to compile here.
 */
#include <algorithm>
#include <tuple>

#include <kovra/DeviceInfo.h>
#include <kovra/InterfaceInfo.h>
#include <kovra/StaticDefectPixel.h>
#include <kovra/TlInfo.h>

#include "transport/ListImpl.h"

namespace Kovra {

// Separately built plug-ins step through the lists with these sizes.
static_assert(sizeof(CTlInfo) == 16 && sizeof(CInterfaceInfo) == 16 && sizeof(CDeviceInfo) == 16);
static_assert(sizeof(StaticDefectPixel) == 8);

template class TList<CTlInfo>;
template class TList<CInterfaceInfo>;
template class TList<CDeviceInfo>;
template class TList<StaticDefectPixel>;

void StaticDefectPixelList::sort() {
    // Row first, then column: row 2, column 9 comes before row 3, column 1.
    std::sort(begin(), end(), [](const StaticDefectPixel& a, const StaticDefectPixel& b) {
        return std::tie(a.row, a.column) < std::tie(b.row, b.column);
    });
}

}  // namespace Kovra
