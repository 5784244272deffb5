#pragma once

#include <cstdint>

#include <genicam/Exception.h>
#include <kovra/WaitObject.h>

#include "platform/Waits.h"

namespace Kovra {

static_assert(WaitForever == Platform::kNoTimeout);

/// An error and a handle as messages show them.
inline unsigned int Number(Platform::WaitError error) { return static_cast<unsigned int>(error); }
inline unsigned int Number(void* handle) { return static_cast<unsigned int>(reinterpret_cast<uintptr_t>(handle)); }

inline void ThrowIfFailed(Platform::WaitError error) {
    if (error != Platform::WaitError::None) {
        GENICAM_THROW(RuntimeException, "Win32 error 0x%X occurred", Number(error));
    }
}

/// The same for a step on one handle, which the message names, as in "closing wait object handle".
inline void ThrowIfFailed(Platform::WaitError error, const char* step, void* handle) {
    if (error != Platform::WaitError::None) {
        GENICAM_THROW(RuntimeException, "Error 0x%08x %s %#010x", Number(error), step, Number(handle));
    }
}

inline EWaitExResult Outcome(Platform::WaitResult result) {
    ThrowIfFailed(result.error);
    return result.signaled ? WaitExResult_Signaled : WaitExResult_Timeout;
}

}  // namespace Kovra
