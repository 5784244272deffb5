#pragma once

#include <cstdint>

#include <genicam/Export.h>
#include <kovra/List.h>

namespace Kovra {

/// A pixel of a sensor that is known to be faulty.
struct KOVRA_API StaticDefectPixel {
    uint16_t column;
    uint16_t row;
    uint32_t attributes;  ///< The meaning is the transport layer's.
};

extern template class TList<StaticDefectPixel>;

/// The faulty pixels of a sensor. Elements that the list creates itself are all zero.
class KOVRA_API StaticDefectPixelList : public TList<StaticDefectPixel> {
public:
    using TList::TList;

    /// Orders by row, and within a row by column.
    void sort();
};

}  // namespace Kovra
