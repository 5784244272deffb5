#include "stress/Station.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <utility>

#include "support/EmulatedCamera.h"

namespace Kovra::Test {
namespace {

/// What a camera rightly says when threads get in each other's way.
constexpr std::string_view kExpectedErrors[] = {
    "Grabbing has already been started.",
    "There is already a thread waiting for a result.",
    "The maximum number of available grab results",
    "No device attached.",
    "physically removed",
    "unplugged",
    "its access mode is NA",    // A feature of a device that has just been unplugged.
    "is not open",              // A handler has closed the device during the operation.
    "attached another device",  // A handler has replaced the device that is being opened or started.
};

constexpr char kEventNode[] = "EventExposureEndFrameID";

/// The strategy of the grab that this thread is starting.
thread_local EGrabStrategy t_strategy = GrabStrategy_OneByOne;
constexpr intptr_t kStrategyCount = 4;

unsigned int Below(unsigned int limit, std::mt19937& random) { return static_cast<unsigned int>(random() % limit); }

void CheckContent(const CGrabResultPtr& result) {
    if (!result->GrabSucceeded()) {
        return;
    }
    if (!ShowsEmulatedImage(result)) {
        Fail("a result does not show its own image");
    }
    if (result->IsChunkDataAvailable()) {
        CIntegerParameter frameId(result->GetChunkDataNodeMap(), "ChunkFrameID");
        if (!result->CheckCRC() || static_cast<uint64_t>(frameId.GetValue()) != result->GetBlockID()) {
            Fail("a result does not show its own chunks");
        }
    }
}

/// Sets what can be set: another thread may lock a feature at any moment.
template <class Change>
void UnlessLocked(Change change) {
    try {
        change();
    } catch (const AccessException&) {
    }
}

}  // namespace

/// Checks that it is alive whenever it is called, and now and then ends its own visit.
class Station::Visitor final : public CImageEventHandler {
public:
    Visitor(Station& station, ECleanup cleanup) : m_station(station), m_cleanup(cleanup) {}
    ~Visitor() override { m_alive = 0; }

    ECleanup Cleanup() const { return m_cleanup; }

    void OnImageGrabbed(CInstantCamera& camera, const CGrabResultPtr& result) override {
        if (m_alive != kAlive) {
            Fail("an image handler was called after its deregistration had returned");
        }
        CheckContent(result);
        // Its own call is the only one: it may delete itself.
        if (++m_calls % 64 == 0) {
            if (Visitor* const self = m_station.Claim(this, m_cleanup == Cleanup_Destroy)) {
                m_station.Dismiss(camera, self);
            }
        }
    }

private:
    static constexpr uint32_t kAlive = 0x5a5a5a5a;

    Station& m_station;
    const ECleanup m_cleanup;
    volatile uint32_t m_alive = kAlive;
    uint32_t m_calls = 0;
};

void Fail(const std::string& reason) {
    std::fprintf(stderr, "FAILED: %s\n", reason.c_str());
    std::abort();
}

Station::Station(size_t number) : m_number(number) {
    m_camera.GetExtensionInterface().SetExternalLock(&m_cameraLock);
    m_camera.RegisterConfiguration(this, RegistrationMode_Append, Cleanup_None);
    m_camera.RegisterImageEventHandler(this, RegistrationMode_Append, Cleanup_None);
    m_camera.RegisterCameraEventHandler(this, kEventNode, 0, RegistrationMode_Append, Cleanup_None);
    PlugIn();
}

Station::~Station() {
    m_camera.DestroyDevice();
    ReleaseHeld(0);
    while (Visitor* const visitor = Claim(nullptr, false)) {
        Dismiss(m_camera, visitor);
    }
    while (Visitor* const visitor = Claim(nullptr, true)) {
        Dismiss(m_camera, visitor);
    }
}

void Station::DoSomething(std::mt19937& random) {
    try {
        const unsigned int choice = Below(100, random);
        if (choice < 34) {
            Retrieve(random);
        } else if (choice < 38) {
            Visit(random);
        } else if (choice < 58) {
            Start(random);
        } else if (choice < 70) {
            ReleaseHeld(Below(3, random));
        } else if (choice < 82) {
            Reconfigure(random);
        } else if (choice < 89) {
            m_camera.StopGrabbing();
        } else if (choice < 92) {
            m_camera.Open();
        } else if (choice < 95) {
            m_camera.Close();
        } else if (choice < 98) {
            Plan(random);
        } else {
            Unplug();
        }
    } catch (const GenericException& e) {
        const std::string_view text = e.GetDescription();
        if (std::none_of(std::begin(kExpectedErrors), std::end(kExpectedErrors),
                         [&](std::string_view expected) { return text.find(expected) != text.npos; })) {
            Fail(e.GetDescription());
        }
    }
}

void Station::Start(std::mt19937& random) {
    t_strategy = static_cast<EGrabStrategy>(Below(kStrategyCount, random));
    const EGrabLoop loop = Below(4, random) == 0 ? GrabLoop_Camera : GrabLoop_Caller;
    if (Below(4, random) == 0) {
        m_camera.StartGrabbing(1 + Below(50, random), t_strategy, loop);
    } else {
        m_camera.StartGrabbing(t_strategy, loop);
    }
    m_hasGrabLoop = loop == GrabLoop_Camera;
}

void Station::Retrieve(std::mt19937& random) {
    if (m_hasGrabLoop) {
        m_camera.GetGrabStopWaitObject().Wait(2);
        return;
    }
    CGrabResultPtr result;
    for (unsigned int left = Below(400, random); left > 0; --left) {
        if (!m_camera.RetrieveResult(Below(20, random), result, TimeoutHandling_ReturnFalse)) {
            return;
        }
    }
}

void Station::Reconfigure(std::mt19937& random) {
    UnlessLocked([&] { m_camera.OutputQueueSize = Below(6, random); });
    UnlessLocked([&] { m_camera.GrabCameraEvents = Below(3, random) == 0; });
    UnlessLocked([&] {
        m_camera.BufferHandlingMode = Below(4, random) == 0 ? "Stream" : "Pool";
        m_camera.MaxNumBuffer = 1 + Below(12, random);
        m_camera.MaxNumQueuedBuffer = 1 + Below(16, random);
        m_camera.ChunkNodeMapsEnable = Below(2, random) == 0;
        m_camera.StaticChunkNodeMapPoolSize = Below(2, random) * 8;
    });
    if (m_camera.NumReadyBuffers() > 12 || m_camera.NumQueuedBuffers() > 12 || m_camera.NumEmptyBuffers() > 12) {
        Fail("the camera counts more buffers than it has");
    }
}

void Station::ReleaseHeld(size_t keep) {
    for (;;) {
        CGrabResultPtr result;
        {
            const std::lock_guard lock(m_heldLock);
            if (m_held.size() <= keep) {
                return;
            }
            result = std::move(m_held.front());
            m_held.pop_front();
        }
        CheckContent(result);
    }
}

void Station::Unplug() {
    const std::lock_guard lock(m_deviceLock);
    {
        const std::lock_guard cameraLock(m_cameraLock);
        UnlessLocked([&] { CCommandParameter(m_camera.GetNodeMap(), "DeviceReset").Execute(); });
    }
    m_camera.GetGrabStopWaitObject().Wait(1);
    m_camera.DestroyDevice();
    PlugIn();
}

void Station::Visit(std::mt19937& random) {
    if (Below(2, random) == 0) {
        const ECleanup cleanup = Below(2, random) == 0 ? Cleanup_Destroy : Cleanup_None;
        auto* const visitor = new Visitor(*this, cleanup);
        m_camera.RegisterImageEventHandler(visitor, RegistrationMode_Append, cleanup);
        const std::lock_guard lock(m_visitorsLock);
        m_visitors.push_back(visitor);
    } else if (Visitor* const visitor = Claim(nullptr, Below(2, random) == 0)) {
        Dismiss(m_camera, visitor);
    }
}

Station::Visitor* Station::Claim(const Visitor* which, bool ownedByTheCamera) {
    const std::lock_guard lock(m_visitorsLock);
    const auto found = std::find_if(m_visitors.begin(), m_visitors.end(), [&](const Visitor* visitor) {
        return which != nullptr ? visitor == which : (visitor->Cleanup() == Cleanup_Destroy) == ownedByTheCamera;
    });
    if (found == m_visitors.end()) {
        return nullptr;
    }
    Visitor* const claimed = *found;
    m_visitors.erase(found);
    return claimed;
}

void Station::Dismiss(CInstantCamera& camera, Visitor* visitor) {
    const ECleanup cleanup = visitor->Cleanup();
    if (!camera.DeregisterImageEventHandler(visitor)) {
        Fail("a visitor was not registered");
    }
    ++m_visits;
    if (cleanup == Cleanup_None) {
        delete visitor;
    }
}

void Station::PlugIn() { m_camera.Attach(CreateEmulatedCamera(m_number)); }

void Station::Plan(std::mt19937& random) {
    m_plan = static_cast<int>(Below(kPlaces, random) * kDeeds + Below(kDeeds, random));
}

void Station::ActIfPlanned(CInstantCamera& camera, Where where) {
    int plan = m_plan;
    if (plan < 0 || plan / kDeeds != where || !m_plan.compare_exchange_strong(plan, -1)) {
        return;
    }
    ++m_deeds;
    switch (static_cast<Deed>(plan % kDeeds)) {
        case kRecreate:
            camera.DestroyDevice();
            camera.Attach(CreateEmulatedCamera(m_number));
            break;
        case kDetachAndRecreate:
            if (IKovraDevice* const device = camera.DetachDevice()) {
                CTlFactory::GetInstance().DestroyDevice(device);
            }
            camera.Attach(CreateEmulatedCamera(m_number));
            break;
        case kClose: camera.Close(); break;
        case kStopGrabbing: camera.StopGrabbing(); break;
        case kReregisterImages:
            ++m_reregistering;
            camera.DeregisterImageEventHandler(this);
            camera.RegisterImageEventHandler(this, RegistrationMode_Append, Cleanup_None);
            m_mayHaveMissedImages = true;
            --m_reregistering;
            break;
        case kReregisterEvents:
            camera.DeregisterCameraEventHandler(this, kEventNode);
            camera.RegisterCameraEventHandler(this, kEventNode, 0, RegistrationMode_Append, Cleanup_None);
            break;
        case kDismissVisitor:
            // A handler cannot wait for a visitor's call on another thread, so only one that the camera deletes.
            if (Visitor* const visitor = Claim(nullptr, true)) {
                Dismiss(camera, visitor);
            }
            break;
        case kDeeds: break;
    }
}

void Station::OnOpened(CInstantCamera& camera) {
    CEnumParameter(camera.GetNodeMap(), "EventNotification").SetValue("On");
    ActIfPlanned(camera, kOpened);
}

void Station::OnGrabStart(CInstantCamera& camera) {
    const auto grab = static_cast<intptr_t>(++m_grabs);
    camera.SetCameraContext(grab * kStrategyCount + t_strategy);

    GenApi::INodeMap& features = camera.GetNodeMap();
    CIntegerParameter(features, "Width").SetValue(8 + 8 * (grab % 7));
    CIntegerParameter(features, "Height").SetValue(8 + 8 * (grab % 2));
    CEnumParameter(features, "PixelFormat").SetValue(grab % 3 == 0 ? "RGB8" : grab % 3 == 1 ? "Mono16" : "Mono8");
    CBooleanParameter(features, "ChunkModeActive").SetValue(grab % 5 == 1);
    CEnumParameter(features, "GenDCStreamingMode").SetValue(grab % 5 == 2 ? "On" : "Off");
}

void Station::OnGrabStarted(CInstantCamera& camera) { ActIfPlanned(camera, kGrabStarted); }

void Station::OnGrabStopped(CInstantCamera& camera) { ActIfPlanned(camera, kGrabStopped); }

void Station::OnCameraDeviceRemoved(CInstantCamera& camera) {
    ++m_removals;
    camera.Close();
}

void Station::OnImageGrabbed(CInstantCamera& camera, const CGrabResultPtr& result) {
    CheckContent(result);
    CheckNumbers(result);
    if (++m_images % 97 == 0) {
        const std::lock_guard lock(m_heldLock);
        m_held.push_back(result);
    }
    ActIfPlanned(camera, kImageGrabbed);
}

void Station::OnCameraEvent(CInstantCamera& camera, intptr_t /*userProvidedId*/, GenApi::INode* /*node*/) {
    ++m_events;
    ActIfPlanned(camera, kCameraEvent);
}

void Station::CheckNumbers(const CGrabResultPtr& result) {
    const intptr_t context = result->GetCameraContext();
    if (context < m_lastContext) {
        return;  // The last image of one grab, overtaken by the first of the next.
    }
    const bool isSameGrab = std::exchange(m_lastContext, context) == context;
    const int64_t gap = result->GetID() - std::exchange(m_lastId, result->GetID()) - 1;
    const int64_t lastImageNumber = std::exchange(m_lastImageNumber, result->GetImageNumber());
    const auto strategy = static_cast<EGrabStrategy>(context % kStrategyCount);
    if (m_reregistering > 0 || m_mayHaveMissedImages.exchange(false)) {
        return;
    }

    if (result->GetImageNumber() != (isSameGrab ? lastImageNumber + 1 : 1)) {
        Fail("an image number is missing");
    }
    if (strategy == GrabStrategy_OneByOne && result->GetNumberOfSkippedImages() != 0) {
        Fail("an image was skipped in a grab of all images");
    }
    // An upcoming image that comes just too late is dropped uncounted.
    if (isSameGrab && strategy != GrabStrategy_UpcomingImage && gap != result->GetNumberOfSkippedImages()) {
        Fail("images were lost without being counted");
    }
}

}  // namespace Kovra::Test
