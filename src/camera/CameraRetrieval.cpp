// Waiting for a result and handing it out. No lock is held during the wait, and only their own while image handlers
// run.

#include <utility>

#include "camera/CameraGrabbing.h"
#include "camera/CameraLog.h"
#include "imagedata/GrabResultPtrImpl.h"

namespace Kovra {
namespace {

struct EndWaiting {
    void operator()(Grab* grab) const { grab->hasWaitingThread.store(false, std::memory_order_release); }
};

}  // namespace

bool CameraGrabbing::RetrieveResult(unsigned int timeoutMs, CGrabResultPtr& grabResult, ETimeoutHandling handling) {
    // First, because its buffer may be the only one to grab the next image into.
    grabResult.Release();
    const std::shared_ptr<Grab> grab = BeginWaiting();
    if (!grab) {
        return false;
    }
    const std::unique_ptr<Grab, EndWaiting> waiting(grab.get());

    const auto stopAfterLastImage = [&] {
        if (grab->remainingImages == 0) {
            Locked lock(m_lock);
            StopIfRunning(*grab);
        }
    };
    RunOrUndo(
        [&] {
            TakeResult(*grab, WaitForOutcome(*grab, timeoutMs), timeoutMs, handling, grabResult);
            if (grabResult) {
                TellImageHandlers(grabResult);
            }
        },
        stopAfterLastImage);
    stopAfterLastImage();
    return grabResult.IsValid();
}

/// Makes this thread the one that waits for the present grab. Empty if there is none.
std::shared_ptr<Grab> CameraGrabbing::BeginWaiting() {
    Locked lock(m_lock);
    if (!m_grabEngine.IsGrabbing() || IsLoopOfEarlierGrab()) {
        return nullptr;
    }
    if (m_grab->hasWaitingThread.load(std::memory_order_acquire)) {
        GENICAM_THROW(RuntimeException, "There is already a thread waiting for a result.");
    }
    m_grabEngine.RequestUpcomingImage();
    m_grab->hasWaitingThread.store(true, std::memory_order_relaxed);
    return m_grab;
}

Grab::Outcome CameraGrabbing::WaitForOutcome(Grab& grab, unsigned int timeoutMs) {
    const auto pumpCameraEvents = [&] {
        if (grab.hasCameraEvents) {
            DeliverCameraEvents();
        }
    };

    // A result that is ready costs no timer.
    if (grab.stopOrError.Wait(0)) {
        return Grab::kStopOrError;
    }
    pumpCameraEvents();
    if (m_resultReady.Wait(0)) {
        return Grab::kResultReady;
    }
    if (timeoutMs == 0) {
        return Grab::kTimeout;
    }

    grab.timer.Set(timeoutMs);
    unsigned int outcome = Grab::kCameraEvent;
    while (outcome == Grab::kCameraEvent) {
        grab.waitSet.WaitForAny(WaitForever, &outcome);
        pumpCameraEvents();
    }
    grab.timer.Cancel();
    return static_cast<Grab::Outcome>(outcome);
}

void CameraGrabbing::DeliverCameraEvents() {
    Locked lock(m_lock);
    m_eventEngine.DeliverPendingEvents();
}

void CameraGrabbing::TakeResult(Grab& grab, Grab::Outcome outcome, unsigned int timeoutMs, ETimeoutHandling handling,
                                CGrabResultPtr& grabResult) {
    Locked lock(m_lock);
    if (outcome == Grab::kStopOrError) {
        RethrowGrabEngineError(grab);
    } else if (!IsRunning(grab)) {
        return;
    } else if (outcome == Grab::kTimeout) {
        HandleTimeout(timeoutMs, handling);
    } else {
        FillResult(grab, grabResult);
    }
}

void CameraGrabbing::FillResult(Grab& grab, CGrabResultPtr& grabResult) {
    std::shared_ptr<CGrabResultData> result = m_results->GetItem();
    if (!result) {
        ThrowNoResultAvailable();
    }
    GrabQueueElement element;
    uint64_t skipped = 0;
    if (!m_grabEngine.RetrieveResult(element, skipped)) {
        RethrowGrabEngineError(grab);
        return;
    }
    // The image is used up even if it cannot be completed: a counted grab gets no other in its place.
    if (grab.remainingImages > 0) {
        --*grab.remainingImages;
    }

    const GrabResultNumbers numbers{.cameraContext = m_cameraContext,
                                    .id = static_cast<int64_t>(element.id),
                                    .imageNumber = ++grab.imageNumber,
                                    .skippedImages = static_cast<int64_t>(skipped),
                                    .bufferContext = element.buffer->context};
    CGrabResultDataImpl& data = result->GetGrabResultDataImpl();
    data.Fill(element.result, std::move(element.buffer), numbers, result);
    grabResult = CGrabResultPtrImpl(std::move(result));
    m_chunkEngine.CompleteResult(data);
}

void CameraGrabbing::ThrowNoResultAvailable() {
    if (m_chunkEngine.HasParserPerResult()) {
        GENICAM_THROW(RuntimeException,
                      "Cannot retrieve grab result. The maximum number of available grab results has been reached. "
                      "Check the MaxNumGrabResults and the StaticChunkNodeMapPoolSize setting of the camera object.");
    }
    GENICAM_THROW(RuntimeException,
                  "Cannot retrieve grab result. The maximum number of available grab results (%zu) has been reached. "
                  "Check the MaxNumGrabResults setting of the camera object.",
                  GetMaxNumGrabResults());
}

void CameraGrabbing::HandleTimeout(unsigned int timeoutMs, ETimeoutHandling handling) {
    if (timeoutMs != 0) {
        CAMERA_LOG(Info, &m_owner, "Grab timed out. [timeout=%u][queued_buffers=%zu]", timeoutMs,
                   m_grabEngine.GetQueuedCount());
    }
    m_grabEngine.CancelUpcomingImage();
    if (handling != TimeoutHandling_Throw) {
        return;
    }
    if (m_grabEngine.GetStrategy() != GrabStrategy_UpcomingImage && m_grabEngine.GetQueuedCount() == 0) {
        GENICAM_THROW(TimeoutException, "Grab timed out. No buffers are available for grabbing.");
    }
    GENICAM_THROW(TimeoutException,
                  "Grab timed out. Possible reasons are: The image transport from the camera device is not working "
                  "properly, e.g., all GigE network packets for streaming are dropped; The camera uses explicit "
                  "triggering (see TriggerSelector for more information) and has not been triggered; Single frame "
                  "acquisition mode is used and one frame has already been acquired; The acquisition has not been "
                  "started or has been stopped.");
}

void CameraGrabbing::NotifyOnGrabError(const char* message) {
    // A client that retrieves learns of the failure from the exception that follows.
    if (IsOnGrabLoopThread()) {
        CAMERA_LOG(Error, &m_owner, "OnGrabError msg=%s", message);
    }
    TellGrabError(message);
}

/// If the engine has failed in this grab, ends the grab and throws what it failed with. A grab that has been stopped
/// meanwhile has nothing more to tell: its device may have gone, and another come.
void CameraGrabbing::RethrowGrabEngineError(const Grab& grab) {
    const std::optional<GenericException> error = IsRunning(grab) ? m_grabEngine.GetError() : std::nullopt;
    if (error) {
        NotifyOnGrabError(error->GetDescription());
        RunGuarded("calling StopGrabbing", [&]() KOVRA_REQUIRES(m_lock) { StopIfRunning(grab); });
        throw GenericException(*error);
    }
}

}  // namespace Kovra
