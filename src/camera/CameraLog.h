#pragma once

#include <cstddef>
#include <cstdint>

#include "runtime/Log.h"
#include "runtime/RunGuarded.h"

/// Logs a line about the camera, or the camera array, at \p camera.
#define CAMERA_LOG(level, camera, format, ...) \
    KOVRA_LOG(InstantCamera, level, "[Camera=%zx] " format, ::Kovra::LogId(camera) __VA_OPT__(, ) __VA_ARGS__)

namespace Kovra {

/// The number that stands for a camera, a device or a buffer factory in the log. The object may be gone.
inline size_t LogId(const void* object) {
    const auto address = reinterpret_cast<uintptr_t>(object);
    return (address >> 15) ^ (address * 13);
}

/// RunGuarded() with the camera's log category.
template <class Step>
bool RunGuarded(const char* what, Step&& step) {
    return RunGuarded<LogCategory::kInstantCamera>(what, step);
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
