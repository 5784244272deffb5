/*
 * Turns an integer operand into a boolean by means of two configurable numbers, one for on and one
 * for off. Configure gathers the settings in whatever order they come, and Complete checks them
 * once all are known. Text and bool writes both pass through SetValue to Write, which picks the
 * number.
 */
#include "genicam/BooleanNode.h"

#include <cinttypes>

namespace GenApi {

bool BooleanNode::Configure(const Property& property) {
    if (property.Is("Value")) {
        m_initialValue = property.Checked(GenICam::ParseBoolean(property.RawText()));
    } else if (property.Is("OnValue")) {
        m_on = property.As<int64_t>();
    } else if (property.Is("OffValue")) {
        m_off = property.As<int64_t>();
    } else {
        return WithValue::Configure(property);
    }
    return true;
}

void BooleanNode::Complete() {
    if (m_on == m_off) {
        Refuse("its OnValue and OffValue are the same");
    }
    // Done here because Value may arrive before OnValue: with Value true and OnValue 5, the
    // operand starts as 5.
    if (m_value.Node() == nullptr) {
        m_value = Operand(m_initialValue ? m_on : m_off);
    }
}

bool BooleanNode::GetValue(bool verify, bool ignoreCache) const {
    const Reading reading(*this);
    const int64_t value = m_value.Read(ignoreCache);
    // Without verify a stray number passes: with on 1 and off 0, a 7 reads as true.
    if (verify && value != m_on && value != m_off) {
        GENICAM_THROW(OutOfRangeException, "Node '%s' holds the value %" PRId64 ", which is neither on nor off.",
                      Name(), value);
    }
    return value != m_off;
}

void BooleanNode::SetValue(bool value, bool verify) {
    const Writing writing(*this, verify);
    Write(value ? 1 : 0, verify);
}

IBoolean& BooleanNode::operator=(bool value) {
    SetValue(value, true);
    return *this;
}

void BooleanNode::FromString(const gcstring& value, bool verify) {
    SetValue(Understood(GenICam::ParseBoolean(value), value), verify);
}

}  // namespace GenApi
