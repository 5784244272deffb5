#pragma once

#include <genicam/Export.h>
#include <kovra/PropertyBag.h>

namespace Kovra {

/// The content of a description (see CInfoBase).
class KOVRA_API CInfoImpl : public CPropertyBag {
public:
    /// True until ClearUserProvidedFlag() is called on this object or on the one it was copied from.
    bool IsUserProvided() const { return m_userProvided; }
    void ClearUserProvidedFlag() { m_userProvided = false; }

    /// Compares the properties, the hidden ones too, but none of the flags.
    bool operator==(const CInfoImpl& other) const { return HasSameProperties(other); }

private:
    bool m_userProvided = true;
};

}  // namespace Kovra
