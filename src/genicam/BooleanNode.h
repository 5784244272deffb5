/*
 * Declares a boolean whose underlying integer may take two freely configured values, with Read and
 * Write translating between these and the plain truth value.
 */
#pragma once

#include "genicam/Scalar.h"

namespace GenApi {

/// The kind Boolean. To a node that refers to it, it is 0 or 1.
class BooleanNode final : public WithValue<Scalar<int64_t>>, public IBoolean {
public:
    using WithValue::WithValue;

    gcstring ToString(bool verify, bool ignoreCache) override { return GetValue(verify, ignoreCache) ? "1" : "0"; }
    void FromString(const gcstring& value, bool verify) override;
    void SetValue(bool value, bool verify) override;
    IBoolean& operator=(bool value) override;
    bool GetValue(bool verify, bool ignoreCache) const override;
    bool operator()() const override { return GetValue(false, false); }
    IBoolean* AsBoolean() override { return this; }

    bool Configure(const Property& property) override;
    void Complete() override;

    // Whatever differs from the off value counts as 1, the same rule as in GetValue, so both
    // agree.
    int64_t Read(bool ignoreCache) override { return m_value.Read(ignoreCache) != m_off ? 1 : 0; }
    // With m_on 5 and m_off 0, writing 2 stores 5.
    void Write(int64_t value, bool verify) override { Assign(m_value, value != 0 ? m_on : m_off, verify); }
    Range<int64_t> Limits() override { return {0, 1}; }

private:
    int64_t m_on = 1;
    int64_t m_off = 0;
    // Stays a bool until Complete, when both numbers are known.
    bool m_initialValue = false;
};

}  // namespace GenApi
