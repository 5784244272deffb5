#pragma once

#include <genicam/Export.h>
#include <kovra/Parameter.h>

namespace Kovra {

/// What a boolean parameter offers beyond its node's interface.
class KOVRA_API IBooleanEx : public virtual GenApi::IBoolean, public virtual IValueEx {
public:
    using GenApi::IBoolean::SetValue;
    using GenApi::IBoolean::operator=;
    void operator=(const GenApi::IBoolean&) = delete;

    /// Writes \p value, verified, if the node is writable.
    virtual bool TrySetValue(bool value) = 0;

    /// The value, if it is readable.
    virtual bool GetValueOrDefault(bool defaultValue) = 0;

    /// Any text, "false" too, would convert to true; FromString() takes texts. These are templates so that a literal 0
    /// still means false.
    template <class Char>
    void SetValue(const Char* text, bool verify = true) = delete;
    template <class Char>
    void operator=(const Char* text) = delete;
    template <class Char>
    bool TrySetValue(const Char* text) = delete;
    template <class Char>
    bool GetValueOrDefault(const Char* text) = delete;
};

/// A parameter for a boolean node. It is constructed, attached and copied like a CParameter.
class KOVRA_API CBooleanParameter : public virtual IBooleanEx,
                                    public TTypedParameter<CBooleanParameter, GenApi::IBoolean> {
public:
    KOVRA_PARAMETER_CONSTRUCTORS(CBooleanParameter, GenApi::IBoolean);

    using IBooleanEx::GetValueOrDefault;
    using IBooleanEx::SetValue;
    using IBooleanEx::TrySetValue;
    using IBooleanEx::operator=;

    void SetValue(bool value, bool verify = true) override;
    GenApi::IBoolean& operator=(bool value) override;
    bool GetValue(bool verify = false, bool ignoreCache = false) const override;
    bool operator()() const override;

    bool TrySetValue(bool value) override;
    bool GetValueOrDefault(bool defaultValue) override;

private:
    friend TTypedParameter;
    static constexpr const char* kClassName = "CBooleanParameter";
};

}  // namespace Kovra
