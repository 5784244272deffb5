/*
 * Reads and writes an integer node through a parameter object, and adds step correction,
 * percentages of the range and attempts that report by a bool. Plain calls fetch the node with
 * Attached, naming the operation, and pass their arguments on. A corrected write takes the limits
 * from LimitsOf and goes through Corrected; a percentage strictly between 0 and 100 becomes a
 * number in NearestToFraction, which ends in Corrected too. The limits are read anew for each such
 * call, not stored in the parameter.
 */
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include <kovra/IntegerParameter.h>

#include "parameters/ParameterConstructors.h"
#include "parameters/PercentOfRange.h"

namespace Kovra {
namespace {

struct Limits {
    int64_t min;
    int64_t max;
    int64_t inc;
};

// An increment below 1 is raised to 1, because Corrected divides by it.
Limits LimitsOf(GenApi::IInteger& node) { return {node.GetMin(), node.GetMax(), std::max<int64_t>(node.GetInc(), 1)}; }

// Unsigned, because a range can be wider than the largest int64_t.
uint64_t Distance(int64_t low, int64_t high) { return static_cast<uint64_t>(high) - static_cast<uint64_t>(low); }

// Subtracting before converting: large numbers that lie close together would be the same double. Signed, because a
// value may lie outside the range, and a node may report its minimum above its maximum.
double Difference(int64_t from, int64_t to) {
    // The distance is taken from the lower to the higher number, so the unsigned subtraction
    // cannot wrap; the sign is put back afterwards. From 5 to 3 gives -2.0.
    return to >= from ? static_cast<double>(Distance(from, to)) : -static_cast<double>(Distance(to, from));
}

// Steps count from the minimum, not from zero. With limits 0 to 20 and an increment of 4, the
// value 7 has an excess of 3 and a step below of 4; Up and Nearest give 8, any other correction
// gives 4.
int64_t Corrected(int64_t value, const Limits& limits, EIntegerValueCorrection correction) {
    if (value < limits.min) {
        return limits.min;
    }
    if (value > limits.max) {
        return limits.max;
    }
    const auto excess = static_cast<int64_t>(Distance(limits.min, value) % static_cast<uint64_t>(limits.inc));
    const int64_t down = value - excess;
    // Asked before adding, since down + inc could overflow int64_t when the range reaches its end.
    const bool hasStepAbove = down <= std::numeric_limits<int64_t>::max() - limits.inc;
    // A tie goes up: with an increment of 4, an excess of 2 is enough for Nearest. Comparing with
    // inc - excess avoids doubling the excess, which could overflow.
    const bool wantsStepAbove = (correction == IntegerValueCorrection_Up && excess > 0) ||
                                (correction == IntegerValueCorrection_Nearest && excess >= limits.inc - excess);
    return hasStepAbove && wantsStepAbove ? down + limits.inc : down;
}

// Saturates, and gives the smallest integer for what is not a number.
int64_t Rounded(double value) {
    // This is 2 to the power of 63. The largest int64_t has no exact double, so the test must be
    // against the number just after it.
    constexpr double kFirstTooLarge = 0x1p63;
    if (value >= kFirstTooLarge) {
        return std::numeric_limits<int64_t>::max();
    }
    return value >= -kFirstTooLarge ? std::llround(value) : std::numeric_limits<int64_t>::min();
}

int64_t NearestToFraction(const Limits& limits, double fraction) {
    const auto min = static_cast<double>(limits.min);
    const auto max = static_cast<double>(limits.max);
    // Weighting both ends in floating point avoids max - min, which can overflow as an integer.
    // From 10 to 20 in steps of 5, a fraction of 0.25 gives 7.5 + 5 = 12.5, which rounds to 13 and
    // is corrected to 15.
    return Corrected(Rounded((min - min * fraction) + max * fraction), limits, IntegerValueCorrection_Nearest);
}

}  // namespace

KOVRA_DEFINE_PARAMETER_CONSTRUCTORS(CIntegerParameter, GenApi::IInteger);

void CIntegerParameter::SetValue(int64_t value, bool verify) { Attached("SetValue").SetValue(value, verify); }

GenApi::IInteger& CIntegerParameter::operator=(int64_t value) {
    Attached("operator =") = value;
    return *this;
}

int64_t CIntegerParameter::GetValue(bool verify, bool ignoreCache) {
    return Attached("GetValue").GetValue(verify, ignoreCache);
}

int64_t CIntegerParameter::operator()() { return Attached("operator ()")(); }
int64_t CIntegerParameter::operator*() { return *Attached("operator *"); }
int64_t CIntegerParameter::GetMin() { return Attached("GetMin").GetMin(); }
int64_t CIntegerParameter::GetMax() { return Attached("GetMax").GetMax(); }
GenApi::EIncMode CIntegerParameter::GetIncMode() { return Attached("GetIncMode").GetIncMode(); }
int64_t CIntegerParameter::GetInc() { return Attached("GetInc").GetInc(); }

GenApi::int64_autovector_t CIntegerParameter::GetListOfValidValues(bool bounded) {
    return Attached("GetListOfValidValues").GetListOfValidValues(bounded);
}

GenApi::ERepresentation CIntegerParameter::GetRepresentation() {
    return Attached("GetRepresentation").GetRepresentation();
}

gcstring CIntegerParameter::GetUnit() { return Attached("GetUnit").GetUnit(); }
void CIntegerParameter::ImposeMin(int64_t value) { Attached("ImposeMin").ImposeMin(value); }
void CIntegerParameter::ImposeMax(int64_t value) { Attached("ImposeMax").ImposeMax(value); }

void CIntegerParameter::SetValue(int64_t value, EIntegerValueCorrection correction) {
    GenApi::IInteger& node = Attached("SetValue");
    // Without correction the limits are not even read, and the node receives the value unchanged.
    node.SetValue(correction == IntegerValueCorrection_None ? value : Corrected(value, LimitsOf(node), correction));
}

bool CIntegerParameter::TrySetValue(int64_t value, EIntegerValueCorrection correction) {
    if (correction == IntegerValueCorrection_None) {
        return TrySetValue(value);
    }
    // Correcting reads the limits from the node, so write access alone is not enough here.
    return RunIf(AllowsWritingAndReading(), [&] { SetValue(value, correction); });
}

bool CIntegerParameter::TrySetValue(int64_t value) {
    return RunIf(AllowsWriting(), [&] { SetValue(value); });
}

int64_t CIntegerParameter::GetValueOrDefault(int64_t defaultValue) {
    // Only the access check selects the default; an exception from GetValue itself still reaches
    // the caller.
    return AllowsReading() ? GetValue() : defaultValue;
}

double CIntegerParameter::GetValuePercentOfRange() {
    GenApi::IInteger& node = Attached("GetValuePercentOfRange");
    const int64_t min = node.GetMin();
    const int64_t max = node.GetMax();
    const int64_t value = node.GetValue();
    // The lambda runs only when min and max differ, so it never divides by zero. A value of 25 in
    // 10 to 20 gives 1.5, which is clamped to 100 percent.
    return PercentOfRange(value, min, max, [&] { return Difference(min, value) / Difference(min, max); });
}

void CIntegerParameter::SetValuePercentOfRange(double percentOfRange) {
    GenApi::IInteger& node = Attached("SetValuePercentOfRange");
    // A percentage that is not a number fails both comparisons in SetPercentOfRange and arrives
    // here; Rounded makes it the smallest integer, and Corrected returns the minimum.
    SetPercentOfRange(node, percentOfRange,
                      [&](double fraction) { return NearestToFraction(LimitsOf(node), fraction); });
}

bool CIntegerParameter::TrySetValuePercentOfRange(double percentOfRange) {
    return RunIf(AllowsWritingAndReading(), [&] { SetValuePercentOfRange(percentOfRange); });
}

void CIntegerParameter::SetToMaximum() { SetValue(Attached("SetToMaximum").GetMax()); }
void CIntegerParameter::SetToMinimum() { SetValue(Attached("SetToMinimum").GetMin()); }

bool CIntegerParameter::TrySetToMaximum() {
    // The maximum has to be read before it can be written, hence both kinds of access.
    return RunIf(AllowsWritingAndReading(), [&] { SetToMaximum(); });
}

bool CIntegerParameter::TrySetToMinimum() {
    return RunIf(AllowsWritingAndReading(), [&] { SetToMinimum(); });
}

}  // namespace Kovra
