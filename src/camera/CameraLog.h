#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "runtime/CurrentException.h"
#include "runtime/Log.h"

/// Logs a line about the camera, or the camera array, at \p camera.
#define CAMERA_LOG(level, camera, format, ...) \
    KOVRA_LOG(InstantCamera, level, "[Camera=%zx] " format, ::Kovra::LogId(camera) __VA_OPT__(, ) __VA_ARGS__)

namespace Kovra {

/// The number that stands for a camera, a device or a buffer factory in the log. The object may be gone.
inline size_t LogId(const void* object) {
    const auto address = reinterpret_cast<uintptr_t>(object);
    return (address >> 15) ^ (address * 13);
}

/// Runs one step of tearing something down. A failure is logged and answered with false, so that the next step runs.
template <class Step>
bool RunGuarded(const char* what, Step&& step) {
    try {
        step();
        return true;
    } catch (...) {
        if (const std::optional<std::string> text = CurrentExceptionText()) {
            KOVRA_LOG(InstantCamera, Error, "Exception caught while %s, msg='%s'", what, text->c_str());
        } else {
            KOVRA_LOG(InstantCamera, Error, "Unknown exception caught while %s.", what);
        }
        return false;
    }
}

/// Runs one step of building something up. On failure \p undo runs, and the exception goes on.
template <class Step, class Undo>
decltype(auto) RunOrUndo(Step&& step, Undo&& undo) {
    try {
        return step();
    } catch (...) {
        undo();
        throw;
    }
}

}  // namespace Kovra
