/*
 * Forwards boolean access to the node obtained through Attached, and adds variants that test the
 * access mode first.
 */
#include <kovra/BooleanParameter.h>

#include "parameters/ParameterConstructors.h"

namespace Kovra {

KOVRA_DEFINE_PARAMETER_CONSTRUCTORS(CBooleanParameter, GenApi::IBoolean);

void CBooleanParameter::SetValue(bool value, bool verify) { Attached("SetValue").SetValue(value, verify); }

// Returns this parameter, not the attached node, so chained calls still go through Attached.
GenApi::IBoolean& CBooleanParameter::operator=(bool value) {
    Attached("operator =") = value;
    return *this;
}

bool CBooleanParameter::GetValue(bool verify, bool ignoreCache) const {
    return Attached("GetValue").GetValue(verify, ignoreCache);
}

bool CBooleanParameter::operator()() const { return Attached("operator ()")(); }

bool CBooleanParameter::TrySetValue(bool value) {
    return RunIf(AllowsWriting(), [&] { SetValue(value); });
}

// The node's value is read only if reading is allowed.
bool CBooleanParameter::GetValueOrDefault(bool defaultValue) { return AllowsReading() ? GetValue() : defaultValue; }

}  // namespace Kovra
