#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include <genicam/LockRules.h>
#include <genicam/Mutex.h>
#include <kovra/InstantCameraArray.h>
#include <kovra/WaitObjects.h>

#include "camera/CameraLog.h"
#include "runtime/WaitableTimer.h"

namespace Kovra {
namespace {

/// What is left of a time-out that began with this object.
class Countdown {
public:
    explicit Countdown(unsigned int timeoutMs) : m_timeoutMs(timeoutMs) {}

    unsigned int RemainingMs() const {
        if (m_timeoutMs == WaitForever) {
            return WaitForever;
        }
        const auto elapsed = std::chrono::floor<std::chrono::milliseconds>(std::chrono::steady_clock::now() - m_start);
        return static_cast<unsigned int>(std::max<int64_t>(m_timeoutMs - elapsed.count(), 0));
    }

private:
    unsigned int m_timeoutMs;
    std::chrono::steady_clock::time_point m_start = std::chrono::steady_clock::now();
};

/// Where a signal lies in the array's wait set: a group of each camera's stop events, then one of their result events,
/// then one of their camera events, each in the order of the cameras; the timer comes last.
struct WaitSetLayout {
    enum class Kind { GrabStop, GrabResult, CameraEvent, Timer };
    struct Signal {
        Kind kind;
        /// Meaningless for the timer.
        size_t camera;
    };

    Signal At(size_t index) const { return {static_cast<Kind>(index / cameras), index % cameras}; }

    /// Not 0: an array waits only for cameras.
    size_t cameras;
};

}  // namespace

/// What a derived array may override is called through m_owner.
class CInstantCameraArray::CInstantCameraArrayImpl {
public:
    explicit CInstantCameraArrayImpl(CInstantCameraArray& owner) : m_owner(owner) {}

    void Initialize(size_t size) {
        CAMERA_LOG(Notice, &m_owner, "Array Resize %zu", size);
        StopUnlessIdle();
        DestroyCameras();
        RunOrUndo([&] { CreateCameras(size); }, [&] { DestroyCameras(); });
    }

    /// The cameras go even if one of them fails to stop. Each step logs its own failures.
    void ShutDown() {
        CAMERA_LOG(Notice, &m_owner, "Array Resize %zu", size_t{0});
        RunGuarded("calling StopGrabbing", [&] { StopUnlessIdle(); });
        DestroyCameras();
    }

    size_t GetSize() const { return m_cameras.size(); }

    CInstantCamera& At(size_t index) const {
        if (index >= m_cameras.size()) {
            GENICAM_THROW(RuntimeException, "Camera index %d out of range.", static_cast<int>(index));
        }
        return *m_cameras[index];
    }

    bool All(bool (CInstantCamera::*query)() const) const {
        return !m_cameras.empty() && std::all_of(m_cameras.begin(), m_cameras.end(), std::mem_fn(query));
    }

    bool Any(bool (CInstantCamera::*query)() const) const {
        return std::any_of(m_cameras.begin(), m_cameras.end(), std::mem_fn(query));
    }

    void Open() {
        CAMERA_LOG(Notice, &m_owner, "Array Open");
        CheckAllAttached();
        RunOrUndo([&] { ForEach(&CInstantCamera::Open); }, [&] { m_owner.Close(); });
    }

    template <class Operation>
    void StopThenForEach(const char* name, Operation operation) {
        CAMERA_LOG(Notice, &m_owner, "Array %s", name);
        StopUnlessIdle();
        ForEach(operation);
    }

    void StartGrabbing(EGrabStrategy strategy, EGrabLoop loop) {
        CAMERA_LOG(Notice, &m_owner, "Array StartGrabbing");
        CheckAllAttached();
        if (IsGrabbing()) {
            GENICAM_THROW(RuntimeException, "Grabbing has already been started.");
        }
        RunOrUndo(
            [&] {
                ForEach([&](CInstantCamera& camera) { camera.StartGrabbing(strategy, loop); });
                m_nextIndex = 0;
                m_isUpcoming = strategy == GrabStrategy_UpcomingImage;
                BeginWaitingForCameras();
            },
            [&] { m_owner.StopGrabbing(); });
    }

    void StopGrabbing() {
        CAMERA_LOG(Notice, &m_owner, "Array StopGrabbing");
        m_state = State::Stopping;
        // This wakes a waiting thread, which then lets go of the lock.
        ForEach(&CInstantCamera::StopGrabbing);
        const GenApi::MutexLock lock(m_lock);
        m_waitSet.RemoveAll();
        m_state = State::Idle;
    }

    bool IsGrabbing() const { return m_state != State::Idle; }

    bool RetrieveResult(unsigned int timeoutMs, CGrabResultPtr& grabResult, ETimeoutHandling handling) {
        grabResult.Release();
        const Outcome outcome =
            RunOrUndo([&] { return Retrieve(timeoutMs, grabResult, handling); }, [&] { m_owner.StopGrabbing(); });
        if (outcome == Outcome::Timeout && handling == TimeoutHandling_Throw) {
            GENICAM_THROW(TimeoutException, "Grab timed out.");
        }
        return outcome == Outcome::Result;
    }

private:
    enum class State { Idle, Grabbing, Stopping };
    enum class Outcome { Result, NoResult, Timeout };

    template <class Operation>
    void ForEach(Operation operation) {
        for (CInstantCamera* camera : m_cameras) {
            std::invoke(operation, *camera);
        }
    }

    void CreateCameras(size_t size) {
        m_cameras.reserve(size);
        m_retrievalTurns = std::make_unique<std::recursive_mutex[]>(size);
        for (size_t index = 0; index < size; ++index) {
            CInstantCamera* const camera = m_owner.CreateInstantCamera();
            if (camera == nullptr) {
                GENICAM_THROW(RuntimeException, "Cannot create camera %zu of the array.", index);
            }
            m_cameras.push_back(camera);
            camera->SetCameraContext(static_cast<intptr_t>(index));
            CAMERA_LOG(Notice, &m_owner, "Array Resize created camera %zu %p", index, static_cast<void*>(camera));
        }
    }

    void DestroyCameras() {
        for (; !m_cameras.empty(); m_cameras.pop_back()) {
            RunGuarded("destroying a camera in array", [&] { m_owner.DestroyInstantCamera(m_cameras.back()); });
        }
    }

    void CheckAllAttached() const {
        if (m_cameras.empty()) {
            GENICAM_THROW(RuntimeException, "The size of the instant camera array is 0.");
        }
        if (!All(&CInstantCamera::IsKovraDeviceAttached)) {
            GENICAM_THROW(RuntimeException, "Not all cameras in the array have attached devices.");
        }
    }

    void StopUnlessIdle() {
        if (IsGrabbing()) {
            m_owner.StopGrabbing();
        }
    }

    /// Lays the set out as WaitSetLayout says.
    void BeginWaitingForCameras() {
        // Asked before the lock is taken, so that a handler that runs under its camera's lock may stop the array.
        WaitObjects waitSet;
        ForEach([&](CInstantCamera& camera) { waitSet.Add(camera.GetGrabStopWaitObject()); });
        ForEach([&](CInstantCamera& camera) { waitSet.Add(camera.GetGrabResultWaitObject()); });
        ForEach([&](CInstantCamera& camera) { waitSet.Add(camera.GetCameraEventWaitObject()); });

        const GenApi::MutexLock lock(m_lock);
        if (!m_timer.IsValid()) {
            m_timer.Create();
        }
        waitSet.Add(m_timer);
        m_waitSet = waitSet;
        ++m_grabNumber;
        m_state = State::Grabbing;
    }

    /// A retrieval belongs to one grab: it must not take the end of that for the end of one started since.
    bool IsRunning(uint64_t grab) const { return m_state == State::Grabbing && m_grabNumber == grab; }

    Outcome Retrieve(unsigned int timeoutMs, CGrabResultPtr& grabResult, ETimeoutHandling handling) {
        const uint64_t grab = m_grabNumber;
        for (size_t index = 0; IsRunning(grab) && index < m_cameras.size(); ++index) {
            m_cameras[index]->GetExtensionInterface().ProcessCameraEvents();
        }
        // An upcoming image is only taken for a camera that is being waited on.
        const size_t turns = m_isUpcoming ? 1 : m_cameras.size();
        for (size_t turn = 0; turn < turns && IsRunning(grab); ++turn) {
            const size_t index = m_nextIndex++ % m_cameras.size();
            if (!m_cameras[index]->IsGrabbing()) {
                return StopAfterCamera(grab);
            }
            if (m_isUpcoming ? RetrieveFrom(index, timeoutMs, grabResult, handling) : Poll(index, grabResult)) {
                return Outcome::Result;
            }
        }
        if (m_isUpcoming || !IsRunning(grab)) {
            return Outcome::NoResult;
        }
        return timeoutMs == 0 ? Outcome::Timeout : WaitForResult(grab, Countdown(timeoutMs), grabResult);
    }

    Outcome WaitForResult(uint64_t grab, const Countdown& countdown, CGrabResultPtr& grabResult) {
        const WaitSetLayout layout{m_cameras.size()};
        while (const std::optional<unsigned int> index = WaitForSignal(grab, countdown)) {
            const WaitSetLayout::Signal signal = layout.At(*index);
            if (signal.kind == WaitSetLayout::Kind::Timer) {
                return Outcome::Timeout;
            }
            if (signal.kind == WaitSetLayout::Kind::GrabStop) {
                return StopAfterCamera(grab);
            }
            if (Poll(signal.camera, grabResult)) {
                return Outcome::Result;
            }
            // The timer comes last in the set, so a camera that keeps signalling would hide it.
            if (countdown.RemainingMs() == 0) {
                return Outcome::Timeout;
            }
        }
        return Outcome::NoResult;
    }

    /// An index of the wait set; nothing when the array is being stopped.
    std::optional<unsigned int> WaitForSignal(uint64_t grab, const Countdown& countdown) KOVRA_EXCLUDES(m_lock) {
        const GenApi::MutexLock lock(m_lock);
        if (!IsRunning(grab)) {
            return std::nullopt;
        }
        // Set under the lock each time, because other threads may be waiting in turn, with time-outs of their own.
        m_timer.Set(countdown.RemainingMs());
        unsigned int index = 0;
        m_waitSet.WaitForAny(WaitForever, &index);
        m_timer.Cancel();
        return IsRunning(grab) ? std::optional(index) : std::nullopt;
    }

    bool Poll(size_t index, CGrabResultPtr& grabResult) {
        return RetrieveFrom(index, 0, grabResult, TimeoutHandling_ReturnFalse);
    }

    /// A camera lets one thread at a time wait for it, so threads that retrieve from the array take turns at each
    /// camera. The turn is recursive for an image handler that retrieves again: the camera refuses that itself.
    bool RetrieveFrom(size_t index, unsigned int timeoutMs, CGrabResultPtr& grabResult, ETimeoutHandling handling) {
        const std::lock_guard turn(m_retrievalTurns[index]);
        return m_cameras[index]->RetrieveResult(timeoutMs, grabResult, handling);
    }

    /// One camera has stopped, so all do, unless another thread is seeing to that.
    Outcome StopAfterCamera(uint64_t grab) {
        if (IsRunning(grab)) {
            m_owner.StopGrabbing();
        }
        return Outcome::NoResult;
    }

    CInstantCameraArray& m_owner;
    std::vector<CInstantCamera*> m_cameras;
    // One for each camera, held while a retrieval calls it.
    std::unique_ptr<std::recursive_mutex[]> m_retrievalTurns;
    std::atomic<State> m_state = State::Idle;
    std::atomic<uint64_t> m_grabNumber = 0;
    std::atomic<size_t> m_nextIndex = 0;
    std::atomic<bool> m_isUpcoming = false;

    // Held while waiting.
    GenApi::Mutex m_lock;
    WaitObjects m_waitSet KOVRA_GUARDED_BY(m_lock);
    CWaitableTimer m_timer KOVRA_GUARDED_BY(m_lock);
};

CInstantCameraArray::CInstantCameraArray() : m_impl(std::make_unique<CInstantCameraArrayImpl>(*this)) {}

CInstantCameraArray::CInstantCameraArray(size_t numberOfCameras) : CInstantCameraArray() {
    m_impl->Initialize(numberOfCameras);
}

CInstantCameraArray::~CInstantCameraArray() { m_impl->ShutDown(); }

void CInstantCameraArray::Initialize(size_t numberOfCameras) { m_impl->Initialize(numberOfCameras); }
size_t CInstantCameraArray::GetSize() const { return m_impl->GetSize(); }
CInstantCamera& CInstantCameraArray::operator[](size_t index) { return m_impl->At(index); }
const CInstantCamera& CInstantCameraArray::operator[](size_t index) const { return m_impl->At(index); }

bool CInstantCameraArray::IsKovraDeviceAttached() const { return m_impl->All(&CInstantCamera::IsKovraDeviceAttached); }
bool CInstantCameraArray::IsCameraDeviceRemoved() const { return m_impl->Any(&CInstantCamera::IsCameraDeviceRemoved); }
bool CInstantCameraArray::IsOpen() const { return m_impl->All(&CInstantCamera::IsOpen); }

void CInstantCameraArray::Open() { m_impl->Open(); }
void CInstantCameraArray::Close() { m_impl->StopThenForEach("Close", &CInstantCamera::Close); }
void CInstantCameraArray::DestroyDevice() { m_impl->StopThenForEach("DestroyDevice", &CInstantCamera::DestroyDevice); }
void CInstantCameraArray::DetachDevice() { m_impl->StopThenForEach("DetachDevice", &CInstantCamera::DetachDevice); }

void CInstantCameraArray::StartGrabbing(EGrabStrategy strategy, EGrabLoop loop) {
    m_impl->StartGrabbing(strategy, loop);
}

bool CInstantCameraArray::RetrieveResult(unsigned int timeoutMs, CGrabResultPtr& grabResult,
                                         ETimeoutHandling handling) {
    return m_impl->RetrieveResult(timeoutMs, grabResult, handling);
}

void CInstantCameraArray::StopGrabbing() { m_impl->StopGrabbing(); }
bool CInstantCameraArray::IsGrabbing() const { return m_impl->IsGrabbing(); }

CInstantCamera* CInstantCameraArray::CreateInstantCamera() { return new CInstantCamera; }
void CInstantCameraArray::DestroyInstantCamera(CInstantCamera* camera) { delete camera; }

}  // namespace Kovra
