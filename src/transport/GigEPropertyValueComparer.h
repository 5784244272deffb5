#pragma once

#include <kovra/Properties.h>

namespace Kovra {

/// Compares network addresses as numbers, and all other properties as texts.
class GigEPropertyValueComparer final : public IPropertyValueComparer {
public:
    /// \throws RuntimeException for an address that is malformed.
    bool IsEqual(const String_t& name, const String_t& ownValue, const String_t& otherValue) const override;
};

}  // namespace Kovra
