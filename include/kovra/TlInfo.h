#pragma once

#include <genicam/Export.h>
#include <kovra/Info.h>
#include <kovra/List.h>

namespace Kovra {

/// Describes a transport layer. Its full name tells it from all others.
class KOVRA_API CTlInfo : public CInfoBase {
public:
    KOVRA_INFO_PROPERTY(CTlInfo, "FileName", FileName, public)
    KOVRA_INFO_PROPERTY(CTlInfo, "InfoID", InfoID, public)
    KOVRA_INFO_PROPERTY(CTlInfo, "ModelName", ModelName, public)
    KOVRA_INFO_PROPERTY(CTlInfo, "Version", Version, public)
};

extern template class TList<CTlInfo>;

/// A list of transport-layer descriptions.
class KOVRA_API TlInfoList : public TList<CTlInfo> {
public:
    using TList::TList;
};

}  // namespace Kovra
