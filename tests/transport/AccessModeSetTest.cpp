#include <gtest/gtest.h>

#include <kovra/DeviceAccessMode.h>
#include <kovra/Types.h>

#include "support/Throws.h"

namespace Kovra {
namespace {

TEST(AccessModeSet, ModesAreBitPositions) {
    const AccessModeSet all = DeviceAccessMode_Control | DeviceAccessMode_Stream | DeviceAccessMode_Event;
    EXPECT_EQ(all.to_ulong(), 0b11010U);
    EXPECT_EQ(all, DeviceAccessMode_Event + DeviceAccessMode_Stream + DeviceAccessMode_Control);
    EXPECT_EQ(DeviceAccessMode_Stream + DeviceAccessMode_Stream, AccessModeSet(0b1000U));
    EXPECT_NE(all, DeviceAccessMode_Stream);

    AccessModeSet ends;
    EXPECT_EQ(ends.set(0).set(31).to_ulong(), 0x80000001U);
    EXPECT_TRUE(ends.any() && ends.test(31) && !ends.test(30));
    EXPECT_TRUE(ends.reset().none());
}

TEST(AccessModeSet, APositionBeyondTheWordDoesNotWrapRound) {
    const char* const message = "Parameter pos exceeds maximum size. Max size is 32";
    AccessModeSet modes;
    EXPECT_THROWS_WITH(modes.set(32), OutOfRangeException, message);
    EXPECT_THROWS_WITH(modes.test(32), OutOfRangeException, message);
    EXPECT_THROWS_WITH(modes | static_cast<EDeviceAccessMode>(33), OutOfRangeException, message);
    EXPECT_TRUE(modes.none());
}

}  // namespace
}  // namespace Kovra
