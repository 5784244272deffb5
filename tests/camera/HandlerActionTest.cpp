// What a handler of any kind may do to its camera from any of its events. Against the emulator, whose devices the
// factory really destroys, so that a use after the end shows.

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <kovra/CommandParameter.h>
#include <kovra/EnumParameter.h>

#include "camera/Rig.h"
#include "support/EmulatedCamera.h"

namespace Kovra::Test {
namespace {

enum class Kind { Configuration, Image, CameraEvent };

constexpr char kEventNode[] = "EventExposureEndFrameID";

/// Handlers of all three kinds in one, which does one thing to the camera on the first call of one event.
class Actor final : public ConfigurationListener, public CImageEventHandler, public CCameraEventHandler {
public:
    using Action = std::function<void(CInstantCamera&, Actor&, Kind)>;

    Actor(std::string event, Action action) : m_event(std::move(event)), m_action(std::move(action)) {}

    void Deregister(CInstantCamera& camera, Kind kind) {
        switch (kind) {
            case Kind::Configuration: camera.DeregisterConfiguration(this); break;
            case Kind::Image: camera.DeregisterImageEventHandler(this); break;
            case Kind::CameraEvent: camera.DeregisterCameraEventHandler(this, kEventNode); break;
        }
    }

    /// Whether the action, if it has begun, is over.
    bool IsAtRest() const { return hasActed == isDone; }

    void Hear(CInstantCamera& camera, const char* event) override { Act(camera, event); }
    void OnGrabError(CInstantCamera& camera, const char*) override { Act(camera, "OnGrabError"); }

    void OnImagesSkipped(CInstantCamera& camera, size_t) override { Act(camera, "OnImagesSkipped", Kind::Image); }
    void OnImageGrabbed(CInstantCamera& camera, const CGrabResultPtr&) override {
        Act(camera, "OnImageGrabbed", Kind::Image);
    }
    void OnImageEventHandlerRegistered(CInstantCamera& camera) override {
        Act(camera, "OnImageEventHandlerRegistered", Kind::Image);
    }
    void OnImageEventHandlerDeregistered(CInstantCamera& camera) override {
        Act(camera, "OnImageEventHandlerDeregistered", Kind::Image);
    }

    void OnCameraEvent(CInstantCamera& camera, intptr_t, GenApi::INode*) override {
        Act(camera, "OnCameraEvent", Kind::CameraEvent);
    }
    void OnCameraEventHandlerRegistered(CInstantCamera& camera, const gcstring&, intptr_t) override {
        Act(camera, "OnCameraEventHandlerRegistered", Kind::CameraEvent);
    }
    void OnCameraEventHandlerDeregistered(CInstantCamera& camera, const gcstring&, intptr_t) override {
        Act(camera, "OnCameraEventHandlerDeregistered", Kind::CameraEvent);
    }

    std::atomic<bool> hasActed = false;
    std::atomic<bool> isDone = false;
    // How the case grabs, for an action that starts a grab of its own.
    EGrabStrategy strategy = GrabStrategy_OneByOne;
    EGrabLoop loop = GrabLoop_Caller;
    bool mayOpenEarly = false;

private:
    void Act(CInstantCamera& camera, std::string_view event, Kind kind = Kind::Configuration) {
        if (event == m_event && !hasActed.exchange(true)) {
            m_action(camera, *this, kind);
            isDone = true;
        }
    }

    const std::string m_event;
    const Action m_action;
};

/// Hears what the actor may no longer hear once it has acted. Registered after it, so told after it on each thread.
struct Watch : CConfigurationEventHandler, CImageEventHandler, CCameraEventHandler {
    void OnCameraDeviceRemoved(CInstantCamera&) override { ++removals; }
    void OnImagesSkipped(CInstantCamera&, size_t) override { ++skips; }
    void OnImageGrabbed(CInstantCamera&, const CGrabResultPtr&) override { ++images; }
    void OnCameraEvent(CInstantCamera&, intptr_t, GenApi::INode*) override { ++events; }

    /// Whether the grab has shown every event that it can.
    bool HasSeenTheGrab() const { return images >= 2 && (skips >= 1 || !isSkipping) && (events >= 1 || !hasEvents); }

    bool isSkipping = true;
    bool hasEvents = true;
    std::atomic<int> images = 0;
    std::atomic<int> skips = 0;
    std::atomic<int> events = 0;
    std::atomic<int> removals = 0;
};

struct LifeCamera : CInstantCamera {
    ~LifeCamera() override {
        StopGrabbing();
        GetExtensionInterface().JoinGrabLoopThread();
    }

    using CInstantCamera::GetLock;
    using CInstantCamera::InternalShutdownEventHandlers;

    /// Null while none is attached.
    IKovraDevice* Attached() { return IsKovraDeviceAttached() ? GetDevice() : nullptr; }
};

/// Runs \p step, which may find the device gone or closed when a handler has ended its use, or the grab begun and its
/// settings locked when a handler has started it.
template <class Step>
void MayFindTheDeviceGone(Step step) {
    try {
        step();
    } catch (const GenericException& e) {
        const std::string text = e.GetDescription();
        EXPECT_THAT(text, testing::AnyOf(HasSubstr("No device attached."), HasSubstr("physically removed"),
                                         HasSubstr("unplugged"), HasSubstr("closed"), HasSubstr("not open"),
                                         HasSubstr("access mode is NA"), HasSubstr("not writable"),
                                         HasSubstr("already been started"), HasSubstr("another device")));
    }
}

/// Runs \p step, which may be refused in the state that the camera is in, or on the thread that it runs on.
template <class Step>
void MayBeRefused(Step step) {
    try {
        step();
    } catch (const GenericException&) {
    }
}

/// An image handler that the camera owns.
struct Extra : CImageEventHandler {};

/// Leads \p camera through every event that its handlers can hear, from the first registration to the last.
void Live(LifeCamera& camera, Actor& actor, EGrabLoop loop, EGrabStrategy strategy) {
    Watch watch;
    camera.RegisterConfiguration(&actor, RegistrationMode_Append, Cleanup_None);
    camera.RegisterConfiguration(&watch, RegistrationMode_Append, Cleanup_None);
    camera.Attach(CreateEmulatedCamera());
    MayFindTheDeviceGone([&] { camera.GrabCameraEvents.SetValue(true); });
    camera.RegisterImageEventHandler(&actor, RegistrationMode_Append, Cleanup_None);
    camera.RegisterImageEventHandler(&watch, RegistrationMode_Append, Cleanup_None);
    MayFindTheDeviceGone([&] {
        camera.RegisterCameraEventHandler(&actor, kEventNode, 0, RegistrationMode_Append, Cleanup_None);
        camera.RegisterCameraEventHandler(&watch, kEventNode, 0, RegistrationMode_Append, Cleanup_None);
    });

    MayFindTheDeviceGone([&] {
        camera.Open();
        CIntegerParameter(camera.GetNodeMap(), "Width").SetValue(16);
        CIntegerParameter(camera.GetNodeMap(), "Height").SetValue(8);
        CEnumParameter(camera.GetNodeMap(), "EventNotification").SetValue("On");
        camera.StartGrabbing(strategy, loop);
    });
    // A handler that has opened the device before the image was made small and events were asked for leaves the grab
    // with the camera's own settings: without events, and at a rate that the handlers may keep up with. One that has
    // not acted yet may be waiting for a skip or an event, which the grab must then show.
    const bool hasOpenedEarly = actor.mayOpenEarly && actor.hasActed;
    watch.isSkipping =
        !hasOpenedEarly && (strategy == GrabStrategy_NewestOnly || strategy == GrabStrategy_NewestImages);
    watch.hasEvents = !hasOpenedEarly;
    const auto hasSeenTheGrab = [&] { return actor.IsAtRest() && (watch.HasSeenTheGrab() || !camera.IsGrabbing()); };
    if (loop == GrabLoop_Camera) {
        EXPECT_TRUE(Eventually(hasSeenTheGrab));
    } else {
        MayFindTheDeviceGone([&] {
            CGrabResultPtr result;
            EXPECT_TRUE(Eventually([&] {
                EXPECT_TRUE(camera.RetrieveResult(kPatienceMs, result, TimeoutHandling_ReturnFalse) ||
                            !camera.IsGrabbing());
                return hasSeenTheGrab();
            }));
        });
    }

    // The lock keeps a handler from ending the device's use while the command runs.
    bool isUnplugged = false;
    MayFindTheDeviceGone([&] {
        const GenApi::AutoLock lock(camera.GetLock());
        if (camera.IsOpen()) {
            CCommandParameter(camera.GetNodeMap(), "DeviceReset").Execute();
            isUnplugged = true;
        }
    });
    MayFindTheDeviceGone([&] {
        for (CGrabResultPtr result; loop == GrabLoop_Caller && camera.IsGrabbing();) {
            camera.RetrieveResult(kPatienceMs, result, TimeoutHandling_ReturnFalse);
        }
    });
    EXPECT_TRUE(camera.GetGrabStopWaitObject().Wait(kPatienceMs));
    // A handler that replaces the device first leaves the removal of the old one untold.
    EXPECT_TRUE(Eventually(
        [&] { return actor.IsAtRest() && (!isUnplugged || watch.removals > 0 || !camera.IsCameraDeviceRemoved()); }));

    camera.StopGrabbing();
    camera.Close();
    camera.DeregisterImageEventHandler(&actor);
    camera.DeregisterCameraEventHandler(&actor, kEventNode);
    camera.DestroyDevice();
    camera.Attach(CreateEmulatedCamera());
    if (IKovraDevice* const device = camera.DetachDevice()) {
        CTlFactory::GetInstance().DestroyDevice(device);
    }
    camera.DeregisterConfiguration(&actor);
    camera.InternalShutdownEventHandlers();
}

using HandlerActions = LoggedTest;

TEST_F(HandlerActions, AnyHandlerMayEndTheGrabOrTheDevicesUseFromAnyEvent) {
    const std::pair<const char*, Actor::Action> actions[] = {
        {"DestroyDevice", [](CInstantCamera& camera, Actor&, Kind) { camera.DestroyDevice(); }},
        {"DetachDevice and destroy it",
         [](CInstantCamera& camera, Actor&, Kind) {
             if (IKovraDevice* const device = camera.DetachDevice()) {
                 CTlFactory::GetInstance().DestroyDevice(device);
             }
         }},
        {"Attach another device", [](CInstantCamera& camera, Actor&, Kind) { camera.Attach(CreateEmulatedCamera(1)); }},
        {"Close", [](CInstantCamera& camera, Actor&, Kind) { camera.Close(); }},
        {"StopGrabbing", [](CInstantCamera& camera, Actor&, Kind) { camera.StopGrabbing(); }},
        {"deregister itself", [](CInstantCamera& camera, Actor& actor, Kind kind) { actor.Deregister(camera, kind); }},
        {"register an image handler",
         [](CInstantCamera& camera, Actor&, Kind) {
             camera.RegisterImageEventHandler(new Extra, RegistrationMode_Append, Cleanup_Destroy);
         }},
        {"deregister as camera-event handler",
         [](CInstantCamera& camera, Actor& actor, Kind) { camera.DeregisterCameraEventHandler(&actor, kEventNode); }},
        {"Open", [](CInstantCamera& camera, Actor&, Kind) { MayBeRefused([&] { camera.Open(); }); }},
        {"StartGrabbing", [](CInstantCamera& camera, Actor& actor,
                             Kind) { MayBeRefused([&] { camera.StartGrabbing(actor.strategy, actor.loop); }); }},
        {"RetrieveResult",
         [](CInstantCamera& camera, Actor&, Kind) {
             CGrabResultPtr result;
             MayBeRefused([&] { camera.RetrieveResult(0, result, TimeoutHandling_ReturnFalse); });
         }},
        {"GrabOne",
         [](CInstantCamera& camera, Actor&, Kind) {
             CGrabResultPtr result;
             MayBeRefused([&] { camera.GrabOne(kPatienceMs, result, TimeoutHandling_ReturnFalse); });
         }},
        {"WaitForFrameTriggerReady",
         [](CInstantCamera& camera, Actor&, Kind) {
             MayBeRefused([&] { camera.WaitForFrameTriggerReady(0, TimeoutHandling_ReturnFalse); });
         }},
        {"ExecuteSoftwareTrigger",
         [](CInstantCamera& camera, Actor&, Kind) { MayBeRefused([&] { camera.ExecuteSoftwareTrigger(); }); }},
    };
    const EGrabStrategy strategies[] = {GrabStrategy_NewestOnly, GrabStrategy_OneByOne, GrabStrategy_NewestImages,
                                        GrabStrategy_UpcomingImage};
    const char* const events[] = {
        "OnConfigurationRegistered",
        "OnAttach",
        "OnAttached",
        "OnImageEventHandlerRegistered",
        "OnCameraEventHandlerRegistered",
        "OnOpen",
        "OnOpened",
        "OnGrabStart",
        "OnGrabStarted",
        "OnImageGrabbed",
        "OnImagesSkipped",
        "OnCameraEvent",
        "OnGrabError",
        "OnCameraDeviceRemoved",
        "OnGrabStop",
        "OnGrabStopped",
        "OnClose",
        "OnClosed",
        "OnImageEventHandlerDeregistered",
        "OnCameraEventHandlerDeregistered",
        "OnDestroy",
        "OnDestroyed",
        "OnDetach",
        "OnDetached",
        "OnConfigurationDeregistered",
    };
    // Each case grabs with one strategy, and each strategy meets every event and every action.
    size_t turn = 0;
    for (const EGrabLoop loop : {GrabLoop_Caller, GrabLoop_Camera}) {
        for (const char* event : events) {
            ++turn;
            for (const auto& [name, action] : actions) {
                // The first and the third skip images.
                const size_t at = turn++;
                const EGrabStrategy strategy = std::string_view(event) == "OnImagesSkipped"
                                                   ? strategies[2 * (at % 2)]
                                                   : strategies[at % std::size(strategies)];
                SCOPED_TRACE(std::string(name) + " from " + event + (loop == GrabLoop_Camera ? " in the loop" : "") +
                             " with strategy " + std::to_string(strategy));
                Actor actor(event, action);
                actor.strategy = strategy;
                actor.loop = loop;
                actor.mayOpenEarly = std::string_view(name) == "StartGrabbing" || std::string_view(name) == "Open";
                LifeCamera camera;
                Live(camera, actor, loop, strategy);
                EXPECT_TRUE(actor.hasActed);

                EXPECT_NE(camera.GetGrabStopWaitObject().Wait(0), camera.IsGrabbing());
                camera.Attach(CreateEmulatedCamera());
                CGrabResultPtr result;
                EXPECT_TRUE(camera.GrabOne(kPatienceMs, result));
            }
        }
    }
}

TEST_F(HandlerActions, ADeviceThatAHandlerAttachesInPlaceOfTheOneLetGoOfStays) {
    for (const char* event : {"OnDestroy", "OnDetach"}) {
        SCOPED_TRACE(event);
        IKovraDevice* replacement = nullptr;
        Actor actor(event, [&](CInstantCamera& camera, Actor&, Kind) {
            replacement = CreateEmulatedCamera(1);
            camera.Attach(replacement);
        });
        LifeCamera camera;
        camera.RegisterConfiguration(&actor, RegistrationMode_Append, Cleanup_None);
        camera.Attach(CreateEmulatedCamera());
        if (std::string_view(event) == "OnDestroy") {
            camera.DestroyDevice();
        } else {
            // The handler's own call has let go of the first device, which the camera owned.
            EXPECT_EQ(camera.DetachDevice(), nullptr);
        }
        ASSERT_TRUE(actor.hasActed);
        ASSERT_TRUE(camera.IsKovraDeviceAttached());
        EXPECT_TRUE(camera.HasOwnership());
        EXPECT_EQ(camera.GetDeviceInfo().GetFullName(), replacement->GetDeviceInfo().GetFullName());
        camera.DeregisterConfiguration(&actor);
    }
}

/// The emulated devices of one case, by name, and whether each is still alive.
class Devices {
public:
    Devices() = default;
    Devices(const Devices&) = delete;
    Devices& operator=(const Devices&) = delete;
    /// Destroys those that no camera has destroyed.
    ~Devices() {
        for (auto& [name, device] : m_devices) {
            if (!device.life.expired()) {
                CTlFactory::GetInstance().DestroyDevice(device.device);
            }
        }
    }

    /// A new device of emulated camera \p number, opened by its owner if \p open.
    IKovraDevice* Create(const std::string& name, size_t number, bool open = false) {
        IKovraDevice* const device = CreateEmulatedCamera(number);
        if (open) {
            device->Open(DeviceAccessMode_Control | DeviceAccessMode_Stream);
        }
        const std::lock_guard lock(m_mutex);
        m_names[device] = name;
        m_devices[name] = {device, WatchLifeOf(device), open};
        return device;
    }

    /// Empty for null.
    std::string NameOf(const IKovraDevice* device) const {
        const std::lock_guard lock(m_mutex);
        const auto found = m_names.find(device);
        return found != m_names.end() ? found->second : device != nullptr ? "unknown" : "";
    }

    std::set<std::string> Destroyed() const {
        const std::lock_guard lock(m_mutex);
        std::set<std::string> destroyed;
        for (const auto& [name, device] : m_devices) {
            if (device.life.expired()) {
                destroyed.insert(name);
            }
        }
        return destroyed;
    }

    struct Device {
        IKovraDevice* device = nullptr;
        std::weak_ptr<void> life;
        bool wasOpenedByItsOwner = false;
    };

    /// Only once the case is over.
    const std::map<std::string, Device>& All() const { return m_devices; }

private:
    mutable std::mutex m_mutex;
    std::map<const IKovraDevice*, std::string> m_names;
    std::map<std::string, Device> m_devices;
};

/// Notes each step that the camera announces, with the device attached as it is told and whether the camera is in the
/// state that it tells of. Registered before the actor, it hears each event before the actor changes anything.
class Chronicle final : public ConfigurationListener {
public:
    explicit Chronicle(const Devices& devices) : m_devices(devices) {}

    struct Told {
        std::string event;
        std::string device;
        bool isTrue = true;
        std::set<std::string> destroyed;
    };

    void Hear(CInstantCamera& camera, const char* event) override {
        const std::string_view heard = event;
        // Only the steps of the device's life.
        if (heard.starts_with("OnConfiguration") || heard == "OnCameraDeviceRemoved") {
            return;
        }
        Note(camera, event,
             heard == "OnAttached"                             ? Attached(camera) != nullptr
             : heard == "OnDetached" || heard == "OnDestroyed" ? Attached(camera) == nullptr
             : heard == "OnOpened"                             ? IsOpen(camera)
             : heard == "OnClosed"                             ? !IsOpen(camera)
             : heard == "OnGrabStarted"                        ? camera.IsGrabbing()
             : heard == "OnGrabStopped"                        ? !camera.IsGrabbing()
                                                               : true);
    }

    std::vector<Told> Taken() {
        const std::lock_guard lock(m_mutex);
        return std::exchange(m_told, {});
    }

private:
    static IKovraDevice* Attached(CInstantCamera& camera) { return static_cast<LifeCamera&>(camera).Attached(); }
    static bool IsOpen(CInstantCamera& camera) {
        IKovraDevice* const device = Attached(camera);
        return device != nullptr && device->IsOpen();
    }

    void Note(CInstantCamera& camera, const char* event, bool isTrue = true) {
        Told told{event, m_devices.NameOf(Attached(camera)), isTrue, m_devices.Destroyed()};
        const std::lock_guard lock(m_mutex);
        m_told.push_back(std::move(told));
    }

    const Devices& m_devices;
    std::mutex m_mutex;
    std::vector<Told> m_told;
};

/// The steps that each device heard, and what was wrong with them.
struct Lives {
    std::map<std::string, std::vector<std::string>> steps;
    std::vector<std::string> faults;

    bool Heard(const std::string& device, std::string_view step) const {
        const auto found = steps.find(device);
        return found != steps.end() &&
               std::find(found->second.begin(), found->second.end(), step) != found->second.end();
    }

    std::string Text() const {
        std::string text;
        for (const auto& [device, heard] : steps) {
            text += device + ":";
            for (const std::string& step : heard) {
                text += " " + step;
            }
            text += "\n";
        }
        return text;
    }
};

/// The announcement that \p done ends, or empty if it is one.
std::string AnnouncementOf(std::string_view done) {
    static const std::map<std::string_view, std::string> announcements = {
        {"OnAttached", "OnAttach"},      {"OnDetached", "OnDetach"}, {"OnDestroyed", "OnDestroy"},
        {"OnOpened", "OnOpen"},          {"OnClosed", "OnClose"},    {"OnGrabStarted", "OnGrabStart"},
        {"OnGrabStopped", "OnGrabStop"},
    };
    const auto found = announcements.find(done);
    return found != announcements.end() ? found->second : "";
}

/// Gives each step to its device. Each announcement of a step is ended by its own event, at most once and for the same
/// device; a step told with no device attached belongs to the device of its other half. A device hears nothing after
/// it has been let go of.
Lives Reconstruct(const std::vector<Chronicle::Told>& told) {
    Lives lives;
    struct Pending {
        std::string event, device;
    };
    std::vector<Pending> pending;
    std::set<std::string> gone;
    for (const Chronicle::Told& step : told) {
        const std::string announcement = AnnouncementOf(step.event);
        std::string device = step.device;
        if (announcement.empty()) {
            const bool isTwice = std::any_of(pending.begin(), pending.end(), [&](const Pending& other) {
                return !device.empty() && other.event == step.event && other.device == device;
            });
            if (isTwice) {
                lives.faults.push_back(step.event + " told again to " + device);
            }
            pending.push_back({step.event, device});
            if (!device.empty()) {
                lives.steps[device].push_back(step.event);
            }
        } else {
            const auto half = std::find_if(pending.rbegin(), pending.rend(), [&](const Pending& other) {
                return other.event == announcement &&
                       (other.device.empty() || device.empty() || other.device == device);
            });
            if (half == pending.rend()) {
                lives.faults.push_back(step.event + " told to " + (device.empty() ? "no device" : device) +
                                       " without " + announcement);
                lives.steps[device.empty() ? "none" : device].push_back(step.event);
                continue;
            }
            if (device.empty()) {
                device = half->device;
            }
            std::vector<std::string>& steps = lives.steps[device];
            if (half->device.empty()) {
                steps.insert(steps.begin(), half->event);
            }
            steps.push_back(step.event);
            pending.erase(std::next(half).base());
            if (step.event == "OnDestroyed" && step.destroyed.count(device) == 0) {
                lives.faults.push_back("OnDestroyed told to " + device + ", which lives");
            }
            if (step.event == "OnDetached" && step.destroyed.count(device) != 0) {
                lives.faults.push_back("OnDetached told to " + device + ", which was destroyed");
            }
        }
        if (!step.isTrue) {
            lives.faults.push_back(step.event + " told to " + device + " in another state");
        }
        if (gone.count(device) != 0) {
            lives.faults.push_back(step.event + " told to " + device + " after it was let go of");
        }
        if (step.event == "OnDestroyed" || step.event == "OnDetached") {
            gone.insert(device);
        }
    }
    return lives;
}

/// Checks each device against what it heard: destroyed if and only if it heard so, and open as its last step left it.
void ExpectEachDeviceToBeAsItHeard(const Lives& lives, const Devices& devices) {
    for (const auto& [name, device] : devices.All()) {
        SCOPED_TRACE(name);
        const bool isDestroyed = device.life.expired();
        EXPECT_EQ(isDestroyed, lives.Heard(name, "OnDestroyed"));
        if (isDestroyed) {
            continue;
        }
        bool isOpen = device.wasOpenedByItsOwner;
        if (const auto heard = lives.steps.find(name); heard != lives.steps.end()) {
            for (const std::string& step : heard->second) {
                isOpen = step == "OnOpened" || (isOpen && step != "OnClosed");
            }
        }
        EXPECT_EQ(device.device->IsOpen(), isOpen);
    }
}

/// Checks what a handler registered after the actor heard against what \p first, registered before it, heard. The
/// actor's step may reach it before the end of the event in which the actor took it, but never before an announcement
/// that the actor heard: it hears the announcements in the same order, each end after its announcement, and as often.
void ExpectTheLaterToHearInTheSameOrder(const std::vector<Chronicle::Told>& first,
                                        const std::vector<Chronicle::Told>& later) {
    const auto announcements = [](const std::vector<Chronicle::Told>& told) {
        std::vector<std::string> heard;
        for (const Chronicle::Told& step : told) {
            if (AnnouncementOf(step.event).empty()) {
                heard.push_back(step.event);
            }
        }
        return heard;
    };
    const auto counts = [](const std::vector<Chronicle::Told>& told) {
        std::map<std::string, size_t> heard;
        for (const Chronicle::Told& step : told) {
            ++heard[step.event];
        }
        return heard;
    };
    EXPECT_EQ(announcements(later), announcements(first));
    EXPECT_EQ(counts(later), counts(first));
    std::map<std::string, size_t> open;
    for (const Chronicle::Told& step : later) {
        if (const std::string announcement = AnnouncementOf(step.event); announcement.empty()) {
            ++open[step.event];
        } else if (open[announcement] == 0) {
            ADD_FAILURE() << step.event << " heard later without " << announcement;
        } else {
            --open[announcement];
        }
    }
}

/// Leads \p camera through a device's whole life, then another's attaching and detaching.
void LeadThroughALife(LifeCamera& camera, Devices& devices, EGrabLoop loop) {
    MayBeRefused([&] { camera.Attach(devices.Create("A", 0)); });
    MayFindTheDeviceGone([&] {
        camera.Open();
        CIntegerParameter(camera.GetNodeMap(), "Width").SetValue(16);
        CIntegerParameter(camera.GetNodeMap(), "Height").SetValue(8);
        camera.StartGrabbing(GrabStrategy_OneByOne, loop);
        CGrabResultPtr result;
        if (loop == GrabLoop_Caller && camera.IsGrabbing()) {
            EXPECT_TRUE(camera.RetrieveResult(kPatienceMs, result, TimeoutHandling_ReturnFalse) ||
                        !camera.IsGrabbing());
        }
    });
    camera.StopGrabbing();
    camera.Close();
    camera.DestroyDevice();
    MayBeRefused([&] { camera.Attach(devices.Create("A2", 0)); });
    camera.DetachDevice();
    // One that the handler has attached from the last event.
    camera.DetachDevice();
}

TEST_F(HandlerActions, EachDeviceHearsEachStepOnceAndAsItHappenedWhateverAHandlerDoesInIt) {
    using Operation = std::function<void(CInstantCamera&, Devices&, EGrabLoop)>;
    const std::pair<const char*, Operation> operations[] = {
        {"Attach an open borrowed device",
         [](CInstantCamera& camera, Devices& devices, EGrabLoop) {
             IKovraDevice* const borrowed = devices.Create("B", 1, true);
             MayBeRefused([&] { camera.Attach(borrowed, Cleanup_None); });
         }},
        {"Attach a device to destroy",
         [](CInstantCamera& camera, Devices& devices, EGrabLoop) {
             IKovraDevice* const owned = devices.Create("B", 1);
             MayBeRefused([&] { camera.Attach(owned, Cleanup_Destroy); });
         }},
        {"Open", [](CInstantCamera& camera, Devices&, EGrabLoop) { MayBeRefused([&] { camera.Open(); }); }},
        {"Close", [](CInstantCamera& camera, Devices&, EGrabLoop) { camera.Close(); }},
        {"DetachDevice", [](CInstantCamera& camera, Devices&, EGrabLoop) { camera.DetachDevice(); }},
        {"DestroyDevice", [](CInstantCamera& camera, Devices&, EGrabLoop) { camera.DestroyDevice(); }},
        {"StartGrabbing",
         [](CInstantCamera& camera, Devices&, EGrabLoop loop) {
             MayBeRefused([&] { camera.StartGrabbing(GrabStrategy_OneByOne, loop); });
         }},
        {"StopGrabbing", [](CInstantCamera& camera, Devices&, EGrabLoop) { camera.StopGrabbing(); }},
    };
    const char* const events[] = {
        "OnAttach",      "OnAttached", "OnOpen",   "OnOpened",  "OnGrabStart", "OnGrabStarted", "OnGrabStop",
        "OnGrabStopped", "OnClose",    "OnClosed", "OnDestroy", "OnDestroyed", "OnDetach",      "OnDetached",
    };
    for (const EGrabLoop loop : {GrabLoop_Caller, GrabLoop_Camera}) {
        for (const char* event : events) {
            for (const auto& [name, operation] : operations) {
                SCOPED_TRACE(std::string(name) + " from " + event + (loop == GrabLoop_Camera ? " in the loop" : ""));
                Devices devices;
                Chronicle chronicle(devices);
                Chronicle later(devices);
                Actor actor(event, [&, operation = operation](CInstantCamera& camera, Actor&, Kind) {
                    operation(camera, devices, loop);
                });
                {
                    LifeCamera camera;
                    camera.RegisterConfiguration(&chronicle, RegistrationMode_Append, Cleanup_None);
                    camera.RegisterConfiguration(&actor, RegistrationMode_Append, Cleanup_None);
                    camera.RegisterConfiguration(&later, RegistrationMode_Append, Cleanup_None);
                    LeadThroughALife(camera, devices, loop);
                    EXPECT_TRUE(actor.hasActed);
                    EXPECT_FALSE(camera.IsKovraDeviceAttached());
                    camera.DeregisterConfiguration(&later);
                    camera.DeregisterConfiguration(&actor);
                    camera.DeregisterConfiguration(&chronicle);
                }
                const std::vector<Chronicle::Told> told = chronicle.Taken();
                ExpectTheLaterToHearInTheSameOrder(told, later.Taken());
                const Lives lives = Reconstruct(told);
                SCOPED_TRACE(lives.Text());
                EXPECT_THAT(lives.faults, testing::IsEmpty());
                ExpectEachDeviceToBeAsItHeard(lives, devices);
            }
        }
    }
}

}  // namespace
}  // namespace Kovra::Test
