/*
 * Reads and writes a string node through a parameter object. Plain calls forward to the node that
 * Attached returns, while TrySetValue and GetValueOrDefault check access first.
 */
#include <cstdint>

#include <kovra/StringParameter.h>

#include "parameters/ParameterConstructors.h"

namespace Kovra {

// The macro ends in the defaulted destructor without a semicolon; the one here completes it.
KOVRA_DEFINE_PARAMETER_CONSTRUCTORS(CStringParameter, GenApi::IString);

void CStringParameter::SetValue(const gcstring& value, bool verify) { Attached("SetValue").SetValue(value, verify); }

GenApi::IString& CStringParameter::operator=(const gcstring& value) {
    Attached("operator =") = value;
    return *this;
}

gcstring CStringParameter::GetValue(bool verify, bool ignoreCache) {
    return Attached("GetValue").GetValue(verify, ignoreCache);
}

gcstring CStringParameter::operator()() { return Attached("operator ()")(); }
gcstring CStringParameter::operator*() { return *Attached("operator *"); }
int64_t CStringParameter::GetMaxLength(bool verify) { return Attached("GetMaxLength").GetMaxLength(verify); }

bool CStringParameter::TrySetValue(const gcstring& value) {
    return RunIf(AllowsWriting(), [&] { SetValue(value); });
}

gcstring CStringParameter::GetValueOrDefault(const gcstring& defaultValue) {
    // The default replaces only an unreadable value; a readable empty string is returned as it is.
    return AllowsReading() ? GetValue() : defaultValue;
}

}  // namespace Kovra
