// The thread that retrieves for a client that has chosen GrabLoop_Camera.

#include <optional>
#include <string>
#include <system_error>

#include <kovra/ThreadPriority.h>

#include "camera/CameraGrabbing.h"
#include "camera/CameraLog.h"
#include "runtime/CurrentException.h"

namespace Kovra {
namespace {

/// On a grab loop thread, what it was started for.
thread_local struct {
    const CInstantCamera* camera = nullptr;
    const Grab* grab = nullptr;
} t_loop;

}  // namespace

struct CameraGrabbing::GrabLoopThread {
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

void CameraGrabbing::StartGrabLoopThread() {
    std::erase_if(m_grabLoops, [&](const std::shared_ptr<GrabLoopThread>& loop) {
        const bool hasEnded = loop->hasEnded;
        if (hasEnded) {
            loop->Join(m_owner);
        }
        return hasEnded;
    });

    // Room first, so that keeping the loop cannot fail once its thread runs.
    m_grabLoops.reserve(m_grabLoops.size() + 1);
    auto loop = std::make_shared<GrabLoopThread>();
    loop->thread = std::thread([this, grab = m_grab, &hasEnded = loop->hasEnded] {
        GrabLoopThreadProc(*grab);
        hasEnded = true;
    });
    m_grabLoops.push_back(std::move(loop));
}

void CameraGrabbing::JoinGrabLoops(bool evenUnderLocks) {
    // Before this takes the camera lock itself.
    const bool mayBeAwaited = m_lock.MayBeAwaitedByAnotherThread();
    std::vector<std::shared_ptr<GrabLoopThread>> loops;
    {
        Locked lock(m_lock);
        // A loop needs the camera lock to come to its end, so a handler that runs under it cannot wait for that.
        if (m_grabEngine.IsGrabbing() || lock.IsNested()) {
            return;
        }
        loops = m_grabLoops;
    }
    if (t_loop.camera == &m_owner) {
        throw std::system_error(std::make_error_code(std::errc::resource_deadlock_would_occur));
    }
    // Nor can a thread that holds the camera lock otherwise, or any lock that the loop's handlers may be waiting for.
    if (mayBeAwaited && !evenUnderLocks) {
        return;
    }
    for (const std::shared_ptr<GrabLoopThread>& loop : loops) {
        loop->Join(m_owner);
    }
}

bool CameraGrabbing::IsOnGrabLoopThread() const { return t_loop.camera == &m_owner; }

bool CameraGrabbing::IsLoopOfEarlierGrab() const { return t_loop.camera == &m_owner && t_loop.grab != m_grab.get(); }

void CameraGrabbing::GrabLoopThreadProc(const Grab& grab) {
    t_loop = {&m_owner, &grab};
    CAMERA_LOG(Notice, &m_owner, "Grab loop thread started");
    try {
        const unsigned int timeoutMs = PrepareGrabLoopThread();
        CGrabResultPtr result;
        while (m_owner.IsGrabbing()) {
            if (!m_owner.RetrieveResult(timeoutMs, result, TimeoutHandling_Throw)) {
                Locked lock(m_lock);
                if (!IsRunning(grab)) {
                    break;
                }
            }
        }
    } catch (...) {
        HandleGrabLoopError(grab);
    }
    CAMERA_LOG(Notice, &m_owner, "Grab loop thread stopped");
}

/// Applies the loop's priority, and answers its time-out.
unsigned int CameraGrabbing::PrepareGrabLoopThread() {
    Locked lock(m_lock);
    const unsigned int timeoutMs = m_nodes.GrabLoopThreadUseTimeout->GetValue()
                                       ? static_cast<unsigned int>(m_nodes.GrabLoopThreadTimeout->GetValue())
                                       : WaitForever;
    CAMERA_LOG(Notice, &m_owner, "Grab loop thread RetrieveResult [timeout=%u]", timeoutMs);
    if (m_nodes.GrabLoopThreadPriorityOverride->GetValue()) {
        const auto priority = static_cast<int>(m_nodes.GrabLoopThreadPriority->GetValue());
        CAMERA_LOG(Notice, &m_owner, "Grab loop thread set thread [priority=%d][id=%d]", priority,
                   GetCurrentThreadIdentifier());
        SetRTThreadPriority(GetCurrentThreadHandle(), priority);
    }
    return timeoutMs;
}

/// Inside a catch block.
void CameraGrabbing::HandleGrabLoopError(const Grab& grab) {
    constexpr char kUnknown[] = "Unknown exception caught in grab loop thread.";
    const std::optional<std::string> text = CurrentExceptionText();
    if (text) {
        CAMERA_LOG(Error, &m_owner, "Exception caught in grab loop thread, msg=%s", text->c_str());
    } else {
        CAMERA_LOG(Error, &m_owner, "%s", kUnknown);
    }

    RunGuarded("calling StopGrabbing", [&] {
        Locked lock(m_lock);
        if (IsRunning(grab)) {
            NotifyOnGrabError(text ? text->c_str() : kUnknown);
            StopIfRunning(grab);
        }
    });
}

}  // namespace Kovra
