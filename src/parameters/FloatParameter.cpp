/*
 * Wraps a floating-point node and adds clipping to its range, access as a percentage of that
 * range, and setting to either limit. Plain calls forward to the node obtained through Attached.
 * The range functions read the node's limits when they are called and do not keep them, and the
 * Try variants that depend on the limits ask for read access as well as write access.
 */
#include <algorithm>
#include <cstdint>

#include <kovra/FloatParameter.h>

#include "parameters/ParameterConstructors.h"
#include "parameters/PercentOfRange.h"

namespace Kovra {
namespace {

// The limits as the node reported them; min is not guaranteed to be below max.
struct Range {
    double min;
    double max;
};

Range RangeOf(GenApi::IFloat& node) { return {node.GetMin(), node.GetMax()}; }

// Not std::clamp, which is undefined if a node reports a minimum above its maximum.
double Clipped(double value, const Range& range) { return value < range.min ? range.min : std::min(value, range.max); }

// The width of a range need not be finite, so it is never computed.
double ValueAtFraction(const Range& range, double fraction) {
    // For 10 to 50 and a fraction of 0.25 this is (10 - 2.5) + 12.5 = 20. Clipping removes a
    // rounding error that would put the result just outside the limits.
    return Clipped((range.min - fraction * range.min) + fraction * range.max, range);
}

}  // namespace

KOVRA_DEFINE_PARAMETER_CONSTRUCTORS(CFloatParameter, GenApi::IFloat);

void CFloatParameter::SetValue(double value, bool verify) { Attached("SetValue").SetValue(value, verify); }

GenApi::IFloat& CFloatParameter::operator=(double value) {
    Attached("operator =") = value;
    return *this;
}

double CFloatParameter::GetValue(bool verify, bool ignoreCache) {
    return Attached("GetValue").GetValue(verify, ignoreCache);
}

double CFloatParameter::operator()() { return Attached("operator ()")(); }
double CFloatParameter::operator*() { return *Attached("operator *"); }
double CFloatParameter::GetMin() { return Attached("GetMin").GetMin(); }
double CFloatParameter::GetMax() { return Attached("GetMax").GetMax(); }
bool CFloatParameter::HasInc() { return Attached("HasInc").HasInc(); }
GenApi::EIncMode CFloatParameter::GetIncMode() { return Attached("GetIncMode").GetIncMode(); }
double CFloatParameter::GetInc() { return Attached("GetInc").GetInc(); }

GenApi::double_autovector_t CFloatParameter::GetListOfValidValues(bool bounded) {
    return Attached("GetListOfValidValues").GetListOfValidValues(bounded);
}

GenApi::ERepresentation CFloatParameter::GetRepresentation() {
    return Attached("GetRepresentation").GetRepresentation();
}

gcstring CFloatParameter::GetUnit() const { return Attached("GetUnit").GetUnit(); }

GenApi::EDisplayNotation CFloatParameter::GetDisplayNotation() const {
    return Attached("GetDisplayNotation").GetDisplayNotation();
}

int64_t CFloatParameter::GetDisplayPrecision() const { return Attached("GetDisplayPrecision").GetDisplayPrecision(); }
void CFloatParameter::ImposeMin(double value) { Attached("ImposeMin").ImposeMin(value); }
void CFloatParameter::ImposeMax(double value) { Attached("ImposeMax").ImposeMax(value); }

void CFloatParameter::SetValue(double value, EFloatValueCorrection correction) {
    GenApi::IFloat& node = Attached("SetValue");
    // With clipping, 120 in a range of 0 to 100 is written as 100. A NaN fails both comparisons
    // and is passed on as it is. Any other correction mode leaves the value unchanged.
    SetValue(correction == FloatValueCorrection_ClipToRange ? Clipped(value, RangeOf(node)) : value);
}

bool CFloatParameter::TrySetValue(double value, EFloatValueCorrection correction) {
    // Without correction the limits are not needed, so write access alone is enough. Clipping has
    // to read them, hence the stricter test below.
    if (correction == FloatValueCorrection_None) {
        return TrySetValue(value);
    }
    return RunIf(AllowsWritingAndReading(), [&] { SetValue(value, correction); });
}

bool CFloatParameter::TrySetValue(double value) {
    return RunIf(AllowsWriting(), [&] { SetValue(value); });
}

double CFloatParameter::GetValueOrDefault(double defaultValue) { return AllowsReading() ? GetValue() : defaultValue; }

double CFloatParameter::GetValuePercentOfRange() {
    GenApi::IFloat& node = Attached("GetValuePercentOfRange");
    // One set of limits serves the whole calculation. For a value of 20 in 10 to 50, the halved
    // terms give (10 - 5) / (25 - 5) = 0.25.
    const Range range = RangeOf(node);
    const double value = node.GetValue();
    // Halved, so that the differences stay finite in the widest range. What is not a number stays so.
    return PercentOfRange(value, range.min, range.max,
                          [&] { return (value * 0.5 - range.min * 0.5) / (range.max * 0.5 - range.min * 0.5); });
}

void CFloatParameter::SetValuePercentOfRange(double percentOfRange) {
    GenApi::IFloat& node = Attached("SetValuePercentOfRange");
    // The limits are read inside the lambda, so only when a fraction is actually to be converted.
    SetPercentOfRange(node, percentOfRange, [&](double fraction) { return ValueAtFraction(RangeOf(node), fraction); });
}

bool CFloatParameter::TrySetValuePercentOfRange(double percentOfRange) {
    return RunIf(AllowsWritingAndReading(), [&] { SetValuePercentOfRange(percentOfRange); });
}

// The limit is read afresh for each call and then written like any other value.
void CFloatParameter::SetToMaximum() { SetValue(Attached("SetToMaximum").GetMax()); }
void CFloatParameter::SetToMinimum() { SetValue(Attached("SetToMinimum").GetMin()); }

bool CFloatParameter::TrySetToMaximum() {
    // Read access is needed too, because the maximum comes from the node.
    return RunIf(AllowsWritingAndReading(), [&] { SetToMaximum(); });
}

bool CFloatParameter::TrySetToMinimum() {
    return RunIf(AllowsWritingAndReading(), [&] { SetToMinimum(); });
}

void CFloatParameter::GetAlternativeIntegerRepresentation(CIntegerParameter& integerParameter) {
    // GetNode is called only on a valid parameter; an invalid one is treated like a node without
    // an alias.
    GenApi::INode* node = IsValid() ? GetNode() : nullptr;
    if (GenApi::INode* alias = node != nullptr ? node->GetAlias() : nullptr) {
        integerParameter.Attach(alias);
    } else {
        // Released so that the caller's parameter does not stay attached to an earlier node and
        // pass for the alternative of this one.
        integerParameter.Release();
    }
}

}  // namespace Kovra
