#pragma once

#include <genicam/Export.h>
#include <kovra/Parameter.h>

namespace Kovra {

/// What a command parameter offers beyond its node's interface.
class KOVRA_API ICommandEx : public virtual GenApi::ICommand, public virtual IValueEx {
public:
    /// Starts the command, verified, if the node is writable. It does not wait: poll IsDone() for that.
    virtual bool TryExecute() = 0;
};

/// A parameter for a command node. It is constructed, attached and copied like a CParameter.
class KOVRA_API CCommandParameter : public virtual ICommandEx,
                                    public TTypedParameter<CCommandParameter, GenApi::ICommand> {
public:
    KOVRA_PARAMETER_CONSTRUCTORS(CCommandParameter, GenApi::ICommand);

    void Execute(bool verify = true) override;
    void operator()() override;
    bool IsDone(bool verify = false) override;

    bool TryExecute() override;

private:
    friend TTypedParameter;
    static constexpr const char* kClassName = "CCommandParameter";
};

}  // namespace Kovra
