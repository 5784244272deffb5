#pragma once

#include <genicam/Export.h>
#include <kovra/Types.h>

namespace Kovra {

/// A set of named texts. A property whose name begins with "_" is hidden: it is read and written like any other, but
/// is not listed and takes no part in IsSubset(). Several threads may read one object while none writes to it.
class KOVRA_API IProperties {
public:
    /// Appends the visible names in byte-wise order and returns the new size of \p names.
    virtual int GetPropertyNames(GenICam::gcstring_vector& names) const = 0;

    virtual bool GetPropertyAvailable(const String_t& name) const = 0;

    /// Returns false, and leaves \p value alone, when there is no such property.
    virtual bool GetPropertyValue(const String_t& name, String_t& value) const = 0;

    /// Adds or overwrites a property and returns this object.
    virtual IProperties& SetPropertyValue(const String_t& name, const String_t& value) = 0;

    /// Whether every visible property of \p subset is present here with a matching value.
    virtual bool IsSubset(const IProperties& subset) const = 0;

protected:
    ~IProperties() = default;
};

/// Decides whether two values of a property match, where comparing their texts will not do.
class KOVRA_API IPropertyValueComparer {
public:
    virtual bool IsEqual(const String_t& name, const String_t& ownValue, const String_t& otherValue) const = 0;

protected:
    ~IPropertyValueComparer() = default;
};

}  // namespace Kovra
