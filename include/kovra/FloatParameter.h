#pragma once

#include <cstdint>

#include <genicam/Export.h>
#include <kovra/IntegerParameter.h>
#include <kovra/Parameter.h>

namespace Kovra {

/// How a value is fitted to a floating-point node.
enum EFloatValueCorrection : int {
    FloatValueCorrection_None = 0,        ///< The node gets the value as it is.
    FloatValueCorrection_ClipToRange = 3  ///< Limits the value to the node's range. An increment is not applied.
};

/// What a floating-point parameter offers beyond its node's interface. Every write is verified.
/// A Try form that depends on the node's limits needs a node that is readable as well as writable.
class KOVRA_API IFloatEx : public virtual GenApi::IFloat, public virtual IValueEx {
public:
    using GenApi::IFloat::SetValue;
    using GenApi::IFloat::operator=;
    void operator=(const GenApi::IFloat&) = delete;

    /// Writes \p value after fitting it to the node's range.
    virtual void SetValue(double value, EFloatValueCorrection correction) = 0;
    virtual bool TrySetValue(double value, EFloatValueCorrection correction) = 0;

    /// Writes \p value if the node is writable. A value that the node refuses still throws.
    virtual bool TrySetValue(double value) = 0;

    /// The value, if it is readable.
    virtual double GetValueOrDefault(double defaultValue) = 0;

    /// From 0 at the minimum to 100 at the maximum; 100 if the range holds one value only.
    virtual double GetValuePercentOfRange() = 0;

    /// A percentage of 100 or more writes the maximum, one of 0 or less the minimum. One that is not a number reaches
    /// the node as a value that is not a number.
    virtual void SetValuePercentOfRange(double percentOfRange) = 0;
    virtual bool TrySetValuePercentOfRange(double percentOfRange) = 0;

    /// These write the limit that the node reports at the time.
    virtual void SetToMaximum() = 0;
    virtual void SetToMinimum() = 0;
    virtual bool TrySetToMaximum() = 0;
    virtual bool TrySetToMinimum() = 0;

    /// Attaches \p integerParameter to the node's alias, which presents the same feature in raw units.
    /// Without an attached node that has an integer alias, \p integerParameter ends up unattached.
    virtual void GetAlternativeIntegerRepresentation(CIntegerParameter& integerParameter) = 0;
};

/// A parameter for a floating-point node. It is constructed, attached and copied like a CParameter.
class KOVRA_API CFloatParameter : public virtual IFloatEx, public TTypedParameter<CFloatParameter, GenApi::IFloat> {
public:
    KOVRA_PARAMETER_CONSTRUCTORS(CFloatParameter, GenApi::IFloat);

    void SetValue(double value, bool verify = true) override;
    GenApi::IFloat& operator=(double value) override;
    double GetValue(bool verify = false, bool ignoreCache = false) override;
    double operator()() override;
    double operator*() override;
    double GetMin() override;
    double GetMax() override;
    bool HasInc() override;
    GenApi::EIncMode GetIncMode() override;
    double GetInc() override;
    GenApi::double_autovector_t GetListOfValidValues(bool bounded = true) override;
    GenApi::ERepresentation GetRepresentation() override;
    gcstring GetUnit() const override;
    GenApi::EDisplayNotation GetDisplayNotation() const override;
    int64_t GetDisplayPrecision() const override;
    void ImposeMin(double value) override;
    void ImposeMax(double value) override;

    void SetValue(double value, EFloatValueCorrection correction) override;
    bool TrySetValue(double value, EFloatValueCorrection correction) override;
    bool TrySetValue(double value) override;
    double GetValueOrDefault(double defaultValue) override;
    double GetValuePercentOfRange() override;
    void SetValuePercentOfRange(double percentOfRange) override;
    bool TrySetValuePercentOfRange(double percentOfRange) override;
    void SetToMaximum() override;
    void SetToMinimum() override;
    bool TrySetToMaximum() override;
    bool TrySetToMinimum() override;
    void GetAlternativeIntegerRepresentation(CIntegerParameter& integerParameter) override;

private:
    friend TTypedParameter;
    static constexpr const char* kClassName = "CFloatParameter";
};

}  // namespace Kovra
