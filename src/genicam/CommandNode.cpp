#include "genicam/CommandNode.h"

namespace GenApi {

bool CommandNode::Configure(const Property& property) {
    return m_commandValue.Configure(property, "CommandValue", Link::Needs) || WithValue::Configure(property);
}

void CommandNode::Execute(bool verify) {
    const Writing writing(*this, verify);
    // Only a device can take the command value back; anywhere else it would stay for ever.
    m_running = dynamic_cast<IRegister*>(&Storage()) != nullptr;
    Assign(m_value, m_commandValue.Read(), verify);
}

bool CommandNode::IsDone(bool /*verify*/) {
    const Operation operation(Graph());
    m_running = m_running && IsReadable(ValueSource()->Access()) && m_value.Read(true) == m_commandValue.Read();
    return !m_running;
}

gcstring CommandNode::ToString(bool verify, bool /*ignoreCache*/) {
    const Reading reading(*this);
    return IsDone(verify) ? "1" : "0";
}

void CommandNode::FromString(const gcstring& value, bool verify) {
    if (!GenICam::ParseBoolean(value).value_or(false)) {
        RefuseValueText(value);
    }
    Execute(verify);
}

}  // namespace GenApi
