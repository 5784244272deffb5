/*
 * Checks that a removal callback still calls the client's own object after the device has cloned
 * it, and that a null device is refused with an exception.
 */
#include <gtest/gtest.h>

#include <kovra/Device.h>

#include "FakeLayer.h"
#include "support/Throws.h"

namespace Kovra::Test {
namespace {

struct Client {
    void OnRemoved(IKovraDevice* device) { removed = device; }

    IKovraDevice* removed = nullptr;
};

struct RemovableDevice : BareDevice {
    using BareDevice::BareDevice;

    RemovalCallbackHandle RegisterRemovalCallback(const Base_Callback1Body& callback) override {
        // The body comes as a reference to a constant, so the device keeps a clone that it owns
        // and can invoke after registration has returned.
        kept = callback.Clone();
        return 7;
    }

    std::unique_ptr<Base_Callback1Body> kept;
};

TEST(RemovalCallback, TheDevicesCloneReachesTheClientItself) {
    Client client;
    RemovableDevice device{CDeviceInfo()};
    EXPECT_EQ(RegisterRemovalCallback(&device, client, &Client::OnRemoved), 7U);
    device.kept->Invoke(&device);
    EXPECT_EQ(client.removed, &device);

    EXPECT_THROWS_WITH(RegisterRemovalCallback(nullptr, client, &Client::OnRemoved), RuntimeException,
                       "Failed to register removal callback, invalid device object.");
}

}  // namespace
}  // namespace Kovra::Test
