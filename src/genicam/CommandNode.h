#pragma once

#include "genicam/Scalar.h"

namespace GenApi {

/// The kind Command.
class CommandNode final : public WithValue<ValueNode>, public ICommand {
public:
    using WithValue::WithValue;

    gcstring ToString(bool verify, bool ignoreCache) override;
    void FromString(const gcstring& value, bool verify) override;
    void Execute(bool verify) override;
    void operator()() override { Execute(true); }
    bool IsDone(bool verify) override;
    ICommand* AsCommand() override { return this; }

    bool Configure(const Property& property) override;

private:
    Operand<int64_t> m_commandValue{1};
    bool m_running = false;  // guarded by the graph's lock; unchecked (see BaseNode)
};

}  // namespace GenApi
