/*
 * Unplugs the emulated camera with DeviceReset and checks what is left of its device object, its
 * stream and its removal callbacks. The callbacks run on another thread than the test, so wait
 * objects and atomics pass the news between them. They capture locals of the test by reference, so
 * these must live until the callbacks are over or deregistered.
 */
#include <atomic>
#include <functional>
#include <stdexcept>

#include "RawCamera.h"

namespace Kovra::Test {
namespace {

class Callback final : public Base_Callback1Body {
public:
    explicit Callback(std::function<void(IKovraDevice*)> body) : m_body(std::move(body)) {}

    void Invoke(IKovraDevice* device) const override { m_body(device); }
    // OnRemoval hands over a temporary, so whatever is invoked later has to be a clone. The clone
    // copies the function, but its captured references still lead to the test's locals.
    std::unique_ptr<Base_Callback1Body> Clone() const override { return std::make_unique<Callback>(*this); }

private:
    std::function<void(IKovraDevice*)> m_body;
};

class EmulatorRemoval : public RawCamera {
protected:
    RemovalCallbackHandle OnRemoval(std::function<void(IKovraDevice*)> body) {
        return m_device->RegisterRemovalCallback(Callback(std::move(body)));
    }
};

TEST_F(EmulatorRemoval, EndsTheDeviceObjectButNotTheCamera) {
    Execute("DeviceReset");

    EXPECT_THROW(Integer("Width"), AccessException);
    EXPECT_THROW(Execute("DeviceReset"), AccessException);
    EXPECT_THROWS_WITH(m_stream.Open(), AccessException, "unplugged");

    // The camera itself is back at once for a new device object. Its width is 640 and not the 21
    // set by the fixture, because the reset restored the defaults.
    const DevicePtr anew(CreateEmulatedCamera());
    anew->Open(DeviceAccessMode_Control);
    EXPECT_EQ(CIntegerParameter(anew->GetNodeMap(), "Width").GetValue(), 640);

    // Removal does not close the old object. It stays open until Close, and after that it cannot
    // be opened again.
    EXPECT_TRUE(m_device->IsOpen());
    m_device->Close();
    EXPECT_THROWS_WITH(m_device->Open(DeviceAccessMode_Control), AccessException, "unplugged");
    // The camera is not accessible now because the new object has it open for control.
    EXPECT_FALSE(CTlFactory::GetInstance().IsDeviceAccessible(EmulatedCameraInfo(), DeviceAccessMode_Control, nullptr));
}

TEST_F(EmulatorRemoval, WakesAWaitingGrabAfterTheCallbacksAndKeepsItsBuffersSafe) {
    std::atomic<IKovraDevice*> reported = nullptr;
    // An exception from one callback must neither escape nor keep the next one from running.
    OnRemoval([](IKovraDevice*) { throw std::runtime_error("a faulty client"); });
    OnRemoval([&](IKovraDevice* device) { reported = device; });
    // No trigger is ever sent, so no image can wake the wait below and both buffers are still
    // queued at the reset.
    Set("TriggerMode", "On");
    StartGrab(2);

    Execute("DeviceReset");
    ASSERT_TRUE(m_stream.GetWaitObject().Wait(kPatienceMs));
    // The callbacks have finished by the time the grab wakes, so the pointer is already set
    // without further waiting.
    EXPECT_EQ(reported, m_device.get());
    GrabResult result;
    EXPECT_THROWS_WITH(m_stream.RetrieveResult(result), RuntimeException, "unplugged");

    m_stream.StopStreaming();
    EXPECT_EQ(Drain().size(), 2U);
}

TEST_F(EmulatorRemoval, DeregisteringWaitsForTheRunningCallbackAndCancelsALaterOne) {
    WaitObjectEx began = WaitObjectEx::Create();
    WaitObjectEx deregistered = WaitObjectEx::Create();
    std::atomic<bool> ended = false;
    const RemovalCallbackHandle running = OnRemoval([&](IKovraDevice*) {
        began.Signal();
        // This wait is meant to time out: the signal comes only after the deregistration has
        // returned, and that must not happen while this callback runs. The 100 ms give a
        // deregistration that fails to wait the time to show itself.
        EXPECT_FALSE(deregistered.Wait(100));
        ended = true;
    });
    const RemovalCallbackHandle cancelled = OnRemoval([](IKovraDevice*) { ADD_FAILURE(); });
    EXPECT_TRUE(m_device->DeregisterRemovalCallback(cancelled));

    Execute("DeviceReset");
    ASSERT_TRUE(began.Wait(kPatienceMs));
    // This blocks until the callback has returned, which is why "ended" must be true right after
    // it.
    EXPECT_TRUE(m_device->DeregisterRemovalCallback(running));
    deregistered.Signal();
    EXPECT_TRUE(ended);
    EXPECT_FALSE(m_device->DeregisterRemovalCallback(running));
    // The device goes while the wait objects and the flag used by the callback still exist; the
    // fixture would destroy it only after them.
    m_device.reset();
}

TEST_F(EmulatorRemoval, ACallbackMayCloseItsDeviceButNotDestroyIt) {
    WaitObjectEx done = WaitObjectEx::Create();
    // The callback reads the handle by reference, so it is declared first and assigned before the
    // reset can start the callback.
    RemovalCallbackHandle handle = 0;
    handle = OnRemoval([&](IKovraDevice* device) {
        // From inside the callback, deregistering must not wait for the callback to end, as it
        // would then wait for itself.
        EXPECT_TRUE(device->DeregisterRemovalCallback(handle));
        device->Close();
        EXPECT_THROWS_WITH(CTlFactory::GetInstance().DestroyDevice(device), LogicalErrorException, "own removal");
        done.Signal();
    });
    // A running grab makes the Close in the callback end a stream that is in use.
    StartGrab(2);

    Execute("DeviceReset");
    ASSERT_TRUE(done.Wait(kPatienceMs));
    EXPECT_FALSE(m_device->IsOpen());
}

}  // namespace
}  // namespace Kovra::Test
