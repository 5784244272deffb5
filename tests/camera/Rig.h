#pragma once

#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <utility>

#include <gmock/gmock.h>

#include <kovra/BooleanParameter.h>
#include <kovra/InstantCamera.h>
#include <kovra/IntegerParameter.h>
#include <kovra/KovraBase.h>

#include "camera/Recorders.h"
#include "support/FakeBufferFactory.h"
#include "support/FakeDevice.h"
#include "support/LogCapture.h"
#include "support/Throws.h"

namespace Kovra::Test {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::Not;

/// For a state that the camera shows but does not announce.
[[nodiscard]] inline bool Eventually(const std::function<bool()>& holds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kPatienceMs);
    while (!holds()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::yield();
    }
    return true;
}

/// Runs \p action, if any, and forgets it: so it runs once.
inline void RunOnce(std::function<void()>& action) {
    if (const std::function<void()> taken = std::exchange(action, nullptr)) {
        taken();
    }
}

/// Answers a reference that expires when \p device is destroyed.
inline std::weak_ptr<void> WatchLifeOf(IKovraDevice* device) {
    const auto token = std::make_shared<int>();
    GenApi::Register(*device->GetNodeMap()->GetNode("PayloadSize"), [token](GenApi::INode*) {});
    return token;
}

/// A camera with a fake device and a fake buffer factory. The script has not seen how they were put together. The fakes
/// fail the test if the camera, which goes first, leaves anything behind.
struct Rig {
    explicit Rig(const std::string& features = FakeDevice::kGrabFeatures + FakeDevice::kEventFeatures)
        : device(script, features) {
        camera.RegisterConfiguration(&configuration, RegistrationMode_Append, Cleanup_None);
        camera.RegisterImageEventHandler(&images, RegistrationMode_Append, Cleanup_None);
        camera.SetBufferFactory(&factory, Cleanup_None);
        camera.Attach(&device, Cleanup_None);
        script.Take();
    }

    /// The next result, which must come.
    CGrabResultPtr Retrieve() {
        CGrabResultPtr result;
        EXPECT_TRUE(camera.RetrieveResult(kPatienceMs, result));
        return result;
    }

    /// Has an image taken, and retrieves it.
    CGrabResultPtr Grab() {
        device.stream.Expose();
        return Retrieve();
    }

    /// Has \p count images taken, and returns when each has reached the output queue or been dropped from it.
    void Arrive(int count) {
        const auto atRest = [&] { return device.stream.QueuedCount() + static_cast<size_t>(camera.NumReadyBuffers()); };
        for (const size_t buffers = atRest(); count > 0; --count) {
            device.stream.Expose();
            ASSERT_TRUE(Eventually([&] { return atRest() >= buffers; }));
        }
    }

    /// Calls RetrieveResult on another thread, and returns once the camera has accepted that thread as its waiting one.
    std::future<CGrabResultPtr> RetrieveElsewhere(unsigned int timeoutMs = kPatienceMs) {
        camera.GetExtensionInterface().SetExternalLock(&lock);
        const size_t unlocks = script.Count("lock.Unlock");
        auto retrieval = std::async(std::launch::async, [this, timeoutMs] {
            CGrabResultPtr result;
            const bool hasResult = camera.RetrieveResult(timeoutMs, result, TimeoutHandling_ReturnFalse);
            EXPECT_EQ(hasResult, result.IsValid());
            return result;
        });
        EXPECT_TRUE(script.WaitFor("lock.Unlock", unlocks + 1));
        return retrieval;
    }

    void EnableChunks() {
        CBooleanParameter(device.nodeMap.get(), "ChunkModeActive").SetValue(true);
        device.stream.hasChunkData = true;
    }

    void EnableCameraEvents() {
        camera.GrabCameraEvents.SetValue(true);
        camera.RegisterCameraEventHandler(&cameraEvents, "EventValue", 7, RegistrationMode_Append, Cleanup_None);
    }

    CallScript script;
    FakeDevice device;
    FakeBufferFactory factory{script};
    ConfigurationRecorder configuration{script};
    ImageRecorder images{script};
    CameraEventRecorder cameraEvents{script};
    LockRecorder lock{script};
    CInstantCamera camera;
};

/// Runs with the library started and its log captured.
class LoggedTest : public testing::Test {
protected:
    /// What has been logged since the last call.
    std::string TakeLog() {
        const std::string text = m_log.Text();
        return text.substr(std::exchange(m_taken, text.size()));
    }

private:
    KovraAutoInitTerm m_library;
    LogCapture m_log;
    size_t m_taken = 0;
};

/// A table of cases builds a rig for each row; other tests use this one.
class RigTest : public LoggedTest, protected Rig {};

}  // namespace Kovra::Test
