/*
 * Forwards register access to the attached node: each method obtains the node through Attached,
 * giving its own name, and passes its arguments on unchanged, so buffer and length reach the node
 * as the caller gave them.
 */
#include <cstdint>

#include <kovra/ArrayParameter.h>

#include "parameters/ParameterConstructors.h"

namespace Kovra {

KOVRA_DEFINE_PARAMETER_CONSTRUCTORS(CArrayParameter, GenApi::IRegister);

void CArrayParameter::Set(const uint8_t* buffer, int64_t length, bool verify) {
    Attached("Set").Set(buffer, length, verify);
}

void CArrayParameter::Get(uint8_t* buffer, int64_t length, bool verify, bool ignoreCache) {
    Attached("Get").Get(buffer, length, verify, ignoreCache);
}

int64_t CArrayParameter::GetLength(bool verify) { return Attached("GetLength").GetLength(verify); }
int64_t CArrayParameter::GetAddress(bool verify) { return Attached("GetAddress").GetAddress(verify); }

}  // namespace Kovra
