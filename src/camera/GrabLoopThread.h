#pragma once

#include <atomic>
#include <mutex>
#include <thread>

#include <kovra/InstantCamera.h>

#include "camera/CameraLog.h"

namespace Kovra {

/// The thread that retrieves for a client that has chosen GrabLoop_Camera, in one grab.
struct GrabLoopThread {
    /// Any number of threads may call this, and each returns only after the end of the loop.
    void Join(const CInstantCamera& camera) {
        std::call_once(joined, [&] {
            thread.join();
            CAMERA_LOG(Notice, &camera, "Grab loop thread joined");
        });
    }

    std::thread thread;
    std::once_flag joined;
    std::atomic<bool> hasEnded = false;
};

}  // namespace Kovra
