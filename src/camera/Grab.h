#pragma once

#include <atomic>
#include <cstdint>
#include <optional>

#include <kovra/WaitObjects.h>

#include "runtime/WaitableTimer.h"

namespace Kovra {

/// The camera's state of one grab. A thread that retrieves holds on to it, and so cannot confuse its grab with one
/// that has been started meanwhile.
struct Grab {
    /// The indices of waitSet. It has the last only with camera events.
    enum Outcome : unsigned int { kStopOrError, kResultReady, kTimeout, kCameraEvent };

    /// \p cameraEvents is null for a grab without them.
    void BuildWaitSet(const WaitObject& engineStopOrError, const WaitObject& resultReady,
                      const WaitObject* cameraEvents) {
        stopOrError = engineStopOrError;
        timer.Create();
        waitSet.Add(stopOrError);
        waitSet.Add(resultReady);
        waitSet.Add(timer);
        hasCameraEvents = cameraEvents != nullptr;
        if (hasCameraEvents) {
            waitSet.Add(*cameraEvents);
        }
    }

    // Fixed once the grab has started.
    WaitObject stopOrError;
    WaitObjects waitSet;
    bool hasCameraEvents = false;

    // Set under the camera lock. The thread that set it is the only one to use the timer.
    std::atomic<bool> hasWaitingThread = false;
    CWaitableTimer timer;

    // Guarded by the camera lock; the waiting thread, which alone changes the counts, may read them without. Not
    // KOVRA_GUARDED_BY: a grab cannot name its camera's lock.
    std::optional<uint64_t> remainingImages;
    int64_t imageNumber = 0;
};

}  // namespace Kovra
