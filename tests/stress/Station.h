#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include <kovra/Kovra.h>

#include "support/RecursiveLock.h"

namespace Kovra::Test {

/// Ends the program at once, with a core dump where the system writes one.
[[noreturn]] void Fail(const std::string& reason);

/// One emulated camera that any number of threads mistreat at once. It checks every image that comes out.
class Station final : private CConfigurationEventHandler, private CImageEventHandler, private CCameraEventHandler {
public:
    explicit Station(size_t number);
    ~Station() override;

    /// Does one thing to the camera. Fails on any exception that another thread's doing does not explain.
    void DoSomething(std::mt19937& random);

    uint64_t Images() const { return m_images; }
    uint64_t Grabs() const { return m_grabs; }
    uint64_t Events() const { return m_events; }
    uint64_t Removals() const { return m_removals; }
    uint64_t Deeds() const { return m_deeds; }
    uint64_t Visits() const { return m_visits; }

private:
    class Visitor;

    void Start(std::mt19937& random);
    void Retrieve(std::mt19937& random);
    void Reconfigure(std::mt19937& random);
    void ReleaseHeld(size_t keep);
    void Unplug();
    void PlugIn();
    /// Registers an image handler that comes and goes, or ends the visit of one: the camera must never call it, nor
    /// still be running it, once its deregistration has returned here.
    void Visit(std::mt19937& random);
    /// Takes a visitor from the list, so that this thread alone ends its visit; null if none fits.
    Visitor* Claim(const Visitor* which, bool ownedByTheCamera);
    /// Deregisters \p visitor and, unless the camera owns it, deletes it.
    void Dismiss(CInstantCamera& camera, Visitor* visitor);

    /// Where a handler does what the plan says, and what.
    enum Where : int { kImageGrabbed, kCameraEvent, kGrabStarted, kGrabStopped, kOpened, kPlaces };
    enum Deed : int {
        kRecreate,
        kDetachAndRecreate,
        kClose,
        kStopGrabbing,
        kReregisterImages,
        kReregisterEvents,
        kDismissVisitor,
        kDeeds
    };
    void Plan(std::mt19937& random);
    void ActIfPlanned(CInstantCamera& camera, Where where);

    void OnOpened(CInstantCamera& camera) override;
    void OnGrabStart(CInstantCamera& camera) override;
    void OnGrabStarted(CInstantCamera& camera) override;
    void OnGrabStopped(CInstantCamera& camera) override;
    void OnCameraDeviceRemoved(CInstantCamera& camera) override;
    void OnImageGrabbed(CInstantCamera& camera, const CGrabResultPtr& result) override;
    void OnCameraEvent(CInstantCamera& camera, intptr_t userProvidedId, GenApi::INode* node) override;
    void CheckNumbers(const CGrabResultPtr& result);

    const size_t m_number;
    std::atomic<uint64_t> m_images = 0;
    std::atomic<uint64_t> m_grabs = 0;
    std::atomic<uint64_t> m_events = 0;
    std::atomic<uint64_t> m_removals = 0;
    std::atomic<uint64_t> m_deeds = 0;
    std::atomic<uint64_t> m_visits = 0;
    // The visitors that are registered and whose end no thread has claimed yet.
    std::mutex m_visitorsLock;
    std::vector<Visitor*> m_visitors;
    // Where * kDeeds + Deed, or -1. Taken by the first handler that comes to that place.
    std::atomic<int> m_plan = -1;
    std::atomic<bool> m_hasGrabLoop = false;
    // An image handler that another thread deregisters and registers again misses the images told in between, which
    // the numbers then show as a gap: from the deregistration to the first image after it, numbers go unchecked.
    std::atomic<int> m_reregistering = 0;
    std::atomic<bool> m_mayHaveMissedImages = false;

    // Guarded by the camera, which runs one image handler at a time.
    intptr_t m_lastContext = 0;
    int64_t m_lastId = 0;
    int64_t m_lastImageNumber = 0;

    std::mutex m_heldLock;
    std::deque<CGrabResultPtr> m_held;

    // One thread at a time unplugs the device, whose nodes go with it.
    std::mutex m_deviceLock;
    // The camera lock, which a thread holds to use the device's nodes while handlers may end the device's use.
    struct CameraLock final : RecursiveLock {
    } m_cameraLock;
    CInstantCamera m_camera;
};

}  // namespace Kovra::Test
