#pragma once

#include <genicam/Export.h>
#include <kovra/Info.h>
#include <kovra/List.h>

namespace Kovra {

/// Describes an interface of a transport layer, such as a network adapter or a frame grabber.
class KOVRA_API CInterfaceInfo : public CInfoBase {
public:
    /// Orders by device class, then by the text of the interface identifier.
    bool operator<(const CInterfaceInfo& other) const;

    KOVRA_INFO_PROPERTY(CInterfaceInfo, "InterfaceID", InterfaceID, public)
};

extern template class TList<CInterfaceInfo>;

/// A list of interface descriptions.
class KOVRA_API InterfaceInfoList : public TList<CInterfaceInfo> {
public:
    using TList::TList;
};

}  // namespace Kovra
