#include <vector>

#include <gmock/gmock.h>

#include <kovra/DeviceInfo.h>
#include <kovra/InterfaceInfo.h>
#include <kovra/TlInfo.h>

#include "FakeLayer.h"
#include "support/Throws.h"
#include "transport/InfoImpl.h"

namespace Kovra::Test {
namespace {

using testing::ElementsAre;

template <class Info>
void ExpectStrictlyAscending(const std::vector<Info>& infos) {
    for (size_t i = 0; i < infos.size(); ++i) {
        for (size_t j = 0; j < infos.size(); ++j) {
            EXPECT_EQ(infos[i] < infos[j], i < j) << "positions " << i << " and " << j;
        }
    }
}

bool Matches(const char* key, const char* deviceValue, const char* filterValue) {
    return CDeviceInfo().SetPropertyValue(key, deviceValue).IsSubset(CDeviceInfo().SetPropertyValue(key, filterValue));
}

TEST(PropertyBag, RemembersWhetherPropertiesWereAddedOrOverwritten) {
    CPropertyBag bag;
    EXPECT_FALSE(bag.IsExtended() || bag.IsModified());
    bag.SetPropertyValue("a", "1");
    EXPECT_TRUE(bag.IsExtended() && !bag.IsModified());

    bag.ClearAccessFlags();
    bag.SetPropertyValue("a", "1");
    const CPropertyBag copy = bag;
    EXPECT_TRUE(copy.IsModified() && !copy.IsExtended());
}

TEST(PropertyBag, HiddenPropertiesAreStoredButNeitherListedNorMatched) {
    CPropertyBag bag;
    bag.SetPropertyValue("b", "1").SetPropertyValue("_hidden", "2").SetPropertyValue("", "3").SetPropertyValue("B", "");

    gcstring_vector names = {"earlier"};
    EXPECT_EQ(bag.GetPropertyNames(names), 4);
    EXPECT_THAT(names, ElementsAre("earlier", "", "B", "b"));
    EXPECT_EQ(bag.GetCount(), 3);

    String_t value;
    EXPECT_TRUE(bag.GetPropertyValue("_hidden", value));
    EXPECT_FALSE(bag.GetPropertyValue("absent", value));
    EXPECT_EQ(value, "2");

    CPropertyBag filter;
    EXPECT_TRUE(bag.IsSubset(filter.SetPropertyValue("_hidden", "other")));
    EXPECT_TRUE(bag.IsSubset(filter.SetPropertyValue("b", "1")));
    EXPECT_FALSE(bag.IsSubset(CPropertyBag(filter).SetPropertyValue("B", "x")));
    EXPECT_FALSE(bag.IsSubset(CPropertyBag(filter).SetPropertyValue("absent", "")));
}

TEST(Description, CopiesAreDeepAndEqualityIncludesHiddenProperties) {
    const CDeviceInfo first = CDeviceInfo().SetSerialNumber("1");
    CDeviceInfo constructed = first;
    CDeviceInfo assigned = CDeviceInfo().SetModelName("dropped");
    assigned = first;
    EXPECT_TRUE(constructed == first && assigned == first);

    constructed.SetSerialNumber("2");
    assigned.SetPropertyValue("_hidden", "");
    EXPECT_FALSE(constructed == first || assigned == first);
    EXPECT_EQ(first.GetSerialNumber(), "1");
    EXPECT_TRUE(first.IsUserProvided());

    CInfoImpl found;
    found.ClearUserProvidedFlag();
    EXPECT_FALSE(CInfoImpl(found).IsUserProvided());
    EXPECT_TRUE(found == CInfoImpl());
}

TEST(Description, NamedAccessorsUseTheirKeys) {
    CDeviceInfo info;
    EXPECT_FALSE(info.IsSerialNumberAvailable() || info.IsDeviceClassAvailable() || info.IsFriendlyNameAvailable() ||
                 info.IsFullNameAvailable() || info.IsTLTypeAvailable() || info.IsVendorNameAvailable());
    EXPECT_EQ(info.GetFriendlyName(), "N/A");

    info.SetFriendlyName("f").SetVendorName("v").SetSerialNumber("").SetTLType("t");
    info.SetPropertyValue("TransferModeKey", "bulk").SetPropertyValue("UsbDriverTypeName", "generic");

    gcstring_vector names;
    info.GetPropertyNames(names);
    EXPECT_THAT(names, ElementsAre("FriendlyName", "SerialNumber", "TLType", "TransferModeKey", "UsbDriverTypeName",
                                   "VendorName"));
    EXPECT_TRUE(info.IsSerialNumberAvailable());
    EXPECT_THAT((std::vector{info.GetSerialNumber(), info.GetFriendlyName(), info.GetVendorName(), info.GetTLType(),
                             info.GetTransferMode(), info.GetUsbDriverType()}),
                ElementsAre("", "f", "v", "t", "bulk", "generic"));
}

TEST(Description, NamedAccessorsHonourOverrides) {
    struct Computed : CTlInfo {
        bool GetPropertyValue(const String_t& name, String_t& value) const override {
            value = "computed " + name;
            return true;
        }
    };
    EXPECT_EQ(Computed().GetModelName(), "computed ModelName");
}

TEST(Description, KnownClassesSortFirstAndTheEmulatorLast) {
    std::vector<CTlInfo> layers;
    for (const char* deviceClass :
         {"DravekUsb", "DravekGigE", "DravekCameraLink", "DravekGTC/Dravek/U3V", "DravekGTC/Dravek/GEV",
          "DravekGTC/Dravek/CXP", "DravekIPCam", "", "Acme", "N/A", "dravekusb", "DravekCamEmu"}) {
        layers.push_back(deviceClass == String_t("N/A") ? CTlInfo() : LayerInfo(deviceClass));
    }
    ExpectStrictlyAscending(layers);
}

TEST(Description, DevicesOfOneClassSortByNumberThenByText) {
    std::vector<CDeviceInfo> devices = {DeviceInfo("DravekUsb", "zzz")};
    for (const char* serialNumber :
         {"45", "123", "9223372036854775807", "", " 1", "+2", "-3", "12a", "9223372036854775808", "ABC"}) {
        devices.push_back(DeviceInfo("DravekGigE", serialNumber));
    }
    devices.push_back(CDeviceInfo().SetDeviceClass("DravekGigE"));
    ExpectStrictlyAscending(devices);
}

TEST(Description, InterfacesOfOneClassSortByIdentifier) {
    std::vector<CInterfaceInfo> interfaces(3);
    interfaces[0].SetInterfaceID("z").SetDeviceClass("DravekUsb");
    interfaces[1].SetInterfaceID("10").SetDeviceClass("DravekGigE");
    interfaces[2].SetInterfaceID("9").SetDeviceClass("DravekGigE");
    ExpectStrictlyAscending(interfaces);
}

TEST(DeviceInfo, AddressesMatchAsNumbers) {
    const struct {
        const char* key;
        const char* device;
        const char* filter;
        bool matches;
    } cases[] = {
        {"IpAddress", "192.168.0.10", "192.168.0.0x0A", true},
        {"IpAddress", "192.168.0.10", "192.168.000.010", false},
        {"IpAddress", "192.168.0.8", " 192 . 168 . 0 . 010 and more", true},
        {"IpAddress", "0.0.0.0", "", true},
        {"IpAddress", "1.2.3.4", "4.3.2.1", false},
        {"DefaultGateway", "10.0.0.1", "10.0.0.01", true},
        {"SubnetMask", "255.0.0.0", "0xFF.0.0.0", true},
        {"SubnetAddress", "10.0.0.1", "10.0.0.01", false},
        {"Address", "10.0.0.1:0", "10.0.0.1", true},
        {"Address", "10.0.0.1:3956", "10.0.0.1", false},
        {"Address", "10.0.0.1:3956", "10.0.0.01:03956", true},
        {"Address", "10.0.0.1:3956", "10.0.0.2:3956", false},
        {"Address", "10.0.0.1:3956", "10.0.0.1:69492", false},
        {"Address", "", "", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Matches(c.key, c.device, c.filter), c.matches) << c.key << " " << c.device << " / " << c.filter;
    }
}

TEST(DeviceInfo, AMalformedAddressThrowsWhenItIsCompared) {
    for (const std::string address : {"10.0.0.300", "10.0.0.-1", "10.0.0", "10.0.0.", "10..0.1", "10.08.0.1", "camera",
                                      "10.0.0.4294967297", "10.0.0.-4294967295", "10.0.0.18446744073709551617"}) {
        EXPECT_THROWS_WITH(Matches("IpAddress", "10.0.0.1", address.c_str()), RuntimeException,
                           "Invalid address: " + address);
        EXPECT_FALSE(CDeviceInfo().IsSubset(CDeviceInfo().SetIpAddress(address)));
    }
}

TEST(DeviceInfo, EachPartOfAnAddressFollowsOneRule) {
    // A part is 9 written five ways. A text that is no number, a number too large for a part, and a number that runs
    // on into letters or digits that it does not take are refused in each of the four places alike.
    for (int place = 0; place < 4; ++place) {
        const auto address = [place](const std::string& part) {
            std::string parts[] = {"9", "9", "9", "9"};
            parts[place] = part;
            return parts[0] + "." + parts[1] + "." + parts[2] + "." + parts[3];
        };
        SCOPED_TRACE(place);
        for (const std::string part : {"9", "011", "0x9", "0X09", " +9"}) {
            EXPECT_TRUE(Matches("IpAddress", "9.9.9.9", address(part).c_str())) << part;
        }
        for (const std::string part :
             {"0x", "0X", "-0x", " 0x", "0xg", "0x ", "08", "09",    "1e2",        "10x",
              "9a", "+",  "-",   "",    " ",   "256", "-1", "0x100", "4294967305", "18446744073709551625"}) {
            EXPECT_THROWS_WITH(Matches("IpAddress", "9.9.9.9", address(part).c_str()), RuntimeException,
                               "Invalid address: " + address(part));
        }
    }
}

TEST(DeviceInfo, IpConfigurationComesFromHiddenBits) {
    CDeviceInfo info;
    EXPECT_THROWS_WITH(info.IsDhcpActive(), InvalidArgumentException,
                       "Device info object doesn't contain information about the IP configuration");

    const auto answers = [&](const char* supported, const char* active) {
        info.SetPropertyValue("_PortableIpConfigOptions", supported);
        info.SetPropertyValue("_PortableIpConfigCurrent", active);
        return std::vector{info.IsPersistentIpSupported(), info.IsDhcpSupported(), info.IsAutoIpSupported(),
                           info.IsPersistentIpActive(),    info.IsDhcpActive(),    info.IsAutoIpActive()};
    };
    EXPECT_THAT(answers("256", "1536"), ElementsAre(true, false, false, false, true, true));
    EXPECT_THAT(answers("512 trailing", "1024"), ElementsAre(false, true, false, false, false, true));
    EXPECT_THAT(answers("1024", "x1792"), ElementsAre(false, false, true, false, false, false));
}

}  // namespace
}  // namespace Kovra::Test
