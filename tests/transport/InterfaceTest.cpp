#include <gmock/gmock.h>

#include <kovra/DefaultInterface.h>

#include "FakeLayer.h"
#include "support/LogCapture.h"
#include "support/Throws.h"

namespace Kovra::Test {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::Not;

class DefaultInterface : public testing::Test {
protected:
    LogCapture log;
    std::vector<std::string> calls;
    FakeLayer layer{{LayerInfo("Net"),
                     {DeviceInfo("Net", "30").SetIpAddress("10.0.0.3"), DeviceInfo("Net", "4"),
                      DeviceInfo("Net", "100").SetIpAddress("10.0.0.1")},
                     [this](const std::string& call) { calls.push_back(call); }}};
    CDefaultInterface interface { &layer, CInterfaceInfo().SetInterfaceID("eth0") };
};

TEST_F(DefaultInterface, SortsOnlyTheDevicesThatItAdds) {
    DeviceInfoList list;
    list.push_back(DeviceInfo("Net", "9"));
    list.push_back(DeviceInfo("Net", "8"));
    EXPECT_EQ(interface.EnumerateDevices(list, true), 3);
    EXPECT_THAT(SerialNumbers(list), ElementsAre("9", "8", "4", "30", "100"));

    EXPECT_EQ(interface.EnumerateDevices(list), 3);
    EXPECT_THAT(SerialNumbers(list), ElementsAre("4", "30", "100"));
    EXPECT_THAT(log.Text(), Not(HasSubstr("Filter containing")));
}

TEST_F(DefaultInterface, ADevicePassesOnceWhenAnyFilterEntryMatches) {
    DeviceInfoList filter;
    filter.push_back(CDeviceInfo().SetSerialNumber("100"));
    filter.push_back(CDeviceInfo().SetIpAddress("10.0.0.0x1"));
    filter.push_back(CDeviceInfo().SetSerialNumber("4"));
    filter.push_back(CDeviceInfo().SetSerialNumber("30").SetIpAddress("10.0.0.4"));
    DeviceInfoList list(1);
    EXPECT_EQ(interface.EnumerateDevices(list, filter, true), 2);
    EXPECT_THAT(SerialNumbers(list), ElementsAre("N/A", "4", "100"));
    EXPECT_THAT(log.Text(), HasSubstr("Filter containing 4 items applied to device list, count of devices before "
                                      "filter step = 3, after filter step = 2."));

    filter[0] = CDeviceInfo().SetIpAddress("10.0.0.300");
    EXPECT_THROWS_WITH(interface.EnumerateDevices(list, filter), RuntimeException, "Invalid address: 10.0.0.300");
}

TEST_F(DefaultInterface, FilteringNoDevicesLogsNothing) {
    FakeLayer emptyLayer({LayerInfo("Net")});
    DeviceInfoList list;
    EXPECT_EQ(CDefaultInterface(&emptyLayer, {}).EnumerateDevices(list, DeviceInfoList(1)), 0);
    EXPECT_THAT(log.Text(), Not(HasSubstr("Filter containing")));
}

TEST_F(DefaultInterface, ForwardsDeviceRequestsWhileClosed) {
    const CDeviceInfo info = DeviceInfo("Net", "4");
    for (IKovraDevice* device :
         {interface.CreateDevice("Cam/4"), interface.CreateDevice(info), interface.CreateDevice(info, {"a"}),
          interface.CreateFirstDevice(info), interface.CreateFirstDevice(info, {"b"})}) {
        EXPECT_EQ(device->GetDeviceInfo().GetSerialNumber(), "4");
        interface.DestroyDevice(device);
    }
    calls.resize(5);
    EXPECT_THAT(calls, ElementsAre("CreateDeviceByName", "CreateDevice", "CreateDevice a", "CreateFirstDevice",
                                   "CreateFirstDevice b"));

    EDeviceAccessiblityInfo reason = DeviceAccessibility_Unknown;
    EXPECT_FALSE(interface.IsDeviceAccessible(info, DeviceAccessMode_Control, &reason));
    EXPECT_EQ(reason, DeviceAccessibility_InUse);
}

TEST_F(DefaultInterface, AnswersForItsNodeMapOnlyWhileOpen) {
    EXPECT_EQ(interface.GetInterfaceInfo().GetInterfaceID(), "eth0");
    EXPECT_FALSE(interface.IsOpen());
    interface.Open();
    interface.Open();
    EXPECT_TRUE(interface.IsOpen());
    EXPECT_EQ(interface.GetNodeMap(), nullptr);
    interface.Close();
    EXPECT_THROWS_WITH(interface.GetNodeMap(), LogicalErrorException, "Cannot access nodemap of closed interface.");
}

TEST_F(DefaultInterface, NeedsALayerAndDeletesItself) {
    EXPECT_THROW(CDefaultInterface(nullptr, {}), InvalidArgumentException);

    struct Watched : CDefaultInterface {
        using CDefaultInterface::CDefaultInterface;
        std::shared_ptr<int> alive = std::make_shared<int>();
    };
    auto* watched = new Watched(&layer, {});
    const std::weak_ptr<int> alive = watched->alive;
    dynamic_cast<IInterfacePrivate&>(static_cast<IInterface&>(*watched)).Delete();
    EXPECT_TRUE(alive.expired());
}

}  // namespace
}  // namespace Kovra::Test
