#pragma once

#include <cstddef>
#include <cstdint>

#include "runtime/FailedSteps.h"
#include "runtime/Log.h"

/// Logs a line about the camera, or the camera array, at \p camera.
#define CAMERA_LOG(level, camera, format, ...) \
    KOVRA_LOG(InstantCamera, level, "[Camera=%zx] " format, ::Kovra::LogId(camera) __VA_OPT__(, ) __VA_ARGS__)

/// KOVRA_LOG_CAUGHT about the camera, or the camera array, at \p camera, in the category of either.
#define CAMERA_LOG_CAUGHT(camera, known, unknown, ...)                                                                \
    KOVRA_LOG_CAUGHT(::Kovra::LogCategoryId<::Kovra::LogCategory::kInstantCamera>(), "[Camera=%zx] ", known, unknown, \
                     ::Kovra::LogId(camera) __VA_OPT__(, ) __VA_ARGS__)

/// KOVRA_LOG_CAUGHT in the camera's category, for a line that names no camera.
#define CAMERA_LOG_CAUGHT_UNNAMED(known, unknown, ...) \
    KOVRA_LOG_CAUGHT(::Kovra::LogCategoryId<::Kovra::LogCategory::kInstantCamera>(), "", known, unknown, __VA_ARGS__)

namespace Kovra {

/// The number that stands for a camera, a device or a buffer factory in the log. The object may be gone.
inline size_t LogId(const void* object) {
    const auto address = reinterpret_cast<uintptr_t>(object);
    return (address >> 15) ^ (address * 13);
}

/// RunGuarded() with the camera's log category. Unchecked as that is.
template <class Step>
KOVRA_NO_LOCK_RULES bool RunGuarded(const char* what, Step&& step) {
    return RunGuarded<LogCategory::kInstantCamera>(what, step);
}

}  // namespace Kovra
