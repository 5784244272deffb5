#pragma once

#include <cstdint>

#include <genicam/Export.h>
#include <kovra/Parameter.h>

namespace Kovra {

/// The interface of a register parameter: that of its node, and what every parameter offers.
class KOVRA_API IRegisterEx : public virtual GenApi::IRegister, public virtual IValueEx {};

/// A parameter for a register node, a block of bytes that is read and written as a whole.
/// It is constructed, attached and copied like a CParameter.
class KOVRA_API CArrayParameter : public virtual IRegisterEx,
                                  public TTypedParameter<CArrayParameter, GenApi::IRegister> {
public:
    KOVRA_PARAMETER_CONSTRUCTORS(CArrayParameter, GenApi::IRegister);

    void Set(const uint8_t* buffer, int64_t length, bool verify = true) override;
    void Get(uint8_t* buffer, int64_t length, bool verify = false, bool ignoreCache = false) override;
    int64_t GetLength(bool verify = false) override;
    int64_t GetAddress(bool verify = false) override;

private:
    friend TTypedParameter;
    static constexpr const char* kClassName = "CArrayParameter";
};

}  // namespace Kovra
