#pragma once

#include <cstdint>

#include <genicam/Export.h>
#include <kovra/Parameter.h>

namespace Kovra {

/// How a value is fitted to an integer node. A value below the minimum becomes the minimum; one above the maximum
/// becomes the maximum itself, which need not be a step of the increment. A value within the range moves to a step of
/// the increment, counted from the minimum. Where the maximum is not such a step, both the maximum and the step above
/// a value can be values that the node refuses.
enum EIntegerValueCorrection : int {
    IntegerValueCorrection_None = 0,  ///< The node gets the value as it is.
    IntegerValueCorrection_Up = 1,
    IntegerValueCorrection_Down = 2,
    IntegerValueCorrection_Nearest = 3  ///< Halfway goes up.
};

/// What an integer parameter offers beyond its node's interface. Every write is verified.
/// A Try form that depends on the node's limits needs a node that is readable as well as writable.
class KOVRA_API IIntegerEx : public virtual GenApi::IInteger, public virtual IValueEx {
public:
    using GenApi::IInteger::SetValue;
    using GenApi::IInteger::operator=;
    void operator=(const GenApi::IInteger&) = delete;

    /// Writes \p value after fitting it to the node's range and increment.
    virtual void SetValue(int64_t value, EIntegerValueCorrection correction) = 0;
    virtual bool TrySetValue(int64_t value, EIntegerValueCorrection correction) = 0;

    /// Writes \p value if the node is writable. A value that the node refuses still throws.
    virtual bool TrySetValue(int64_t value) = 0;

    /// The value, if it is readable.
    virtual int64_t GetValueOrDefault(int64_t defaultValue) = 0;

    /// From 0 at the minimum to 100 at the maximum; 100 if the range holds one value only.
    virtual double GetValuePercentOfRange() = 0;

    /// Writes the step of the increment that is nearest to the percentage. A percentage of 100 or more writes the
    /// maximum; one of 0 or less, or one that is not a number, writes the minimum.
    virtual void SetValuePercentOfRange(double percentOfRange) = 0;
    virtual bool TrySetValuePercentOfRange(double percentOfRange) = 0;

    /// These write the limit that the node reports at the time.
    virtual void SetToMaximum() = 0;
    virtual void SetToMinimum() = 0;
    virtual bool TrySetToMaximum() = 0;
    virtual bool TrySetToMinimum() = 0;
};

/// A parameter for an integer node. It is constructed, attached and copied like a CParameter.
class KOVRA_API CIntegerParameter : public virtual IIntegerEx,
                                    public TTypedParameter<CIntegerParameter, GenApi::IInteger> {
public:
    KOVRA_PARAMETER_CONSTRUCTORS(CIntegerParameter, GenApi::IInteger);

    void SetValue(int64_t value, bool verify = true) override;
    GenApi::IInteger& operator=(int64_t value) override;
    int64_t GetValue(bool verify = false, bool ignoreCache = false) override;
    int64_t operator()() override;
    int64_t operator*() override;
    int64_t GetMin() override;
    int64_t GetMax() override;
    GenApi::EIncMode GetIncMode() override;
    int64_t GetInc() override;
    GenApi::int64_autovector_t GetListOfValidValues(bool bounded = true) override;
    GenApi::ERepresentation GetRepresentation() override;
    gcstring GetUnit() override;
    void ImposeMin(int64_t value) override;
    void ImposeMax(int64_t value) override;

    void SetValue(int64_t value, EIntegerValueCorrection correction) override;
    bool TrySetValue(int64_t value, EIntegerValueCorrection correction) override;
    bool TrySetValue(int64_t value) override;
    int64_t GetValueOrDefault(int64_t defaultValue) override;
    double GetValuePercentOfRange() override;
    void SetValuePercentOfRange(double percentOfRange) override;
    bool TrySetValuePercentOfRange(double percentOfRange) override;
    void SetToMaximum() override;
    void SetToMinimum() override;
    bool TrySetToMaximum() override;
    bool TrySetToMinimum() override;

private:
    friend TTypedParameter;
    static constexpr const char* kClassName = "CIntegerParameter";
};

}  // namespace Kovra
