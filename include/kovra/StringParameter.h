#pragma once

#include <cstdint>

#include <genicam/Export.h>
#include <kovra/Parameter.h>

namespace Kovra {

/// What a string parameter offers beyond its node's interface.
class KOVRA_API IStringEx : public virtual GenApi::IString, public virtual IValueEx {
public:
    using GenApi::IString::operator=;
    void operator=(const GenApi::IString&) = delete;

    /// Writes \p value, verified, if the node is writable. A value that the node refuses still throws.
    virtual bool TrySetValue(const gcstring& value) = 0;

    /// The value, if it is readable.
    virtual gcstring GetValueOrDefault(const gcstring& defaultValue) = 0;
};

/// A parameter for a string node. It is constructed, attached and copied like a CParameter.
class KOVRA_API CStringParameter : public virtual IStringEx, public TTypedParameter<CStringParameter, GenApi::IString> {
public:
    KOVRA_PARAMETER_CONSTRUCTORS(CStringParameter, GenApi::IString);

    void SetValue(const gcstring& value, bool verify = true) override;
    GenApi::IString& operator=(const gcstring& value) override;
    gcstring GetValue(bool verify = false, bool ignoreCache = false) override;
    gcstring operator()() override;
    gcstring operator*() override;
    int64_t GetMaxLength(bool verify = false) override;

    bool TrySetValue(const gcstring& value) override;
    gcstring GetValueOrDefault(const gcstring& defaultValue) override;

private:
    friend TTypedParameter;
    static constexpr const char* kClassName = "CStringParameter";
};

}  // namespace Kovra
