#include <gmock/gmock.h>

#include <kovra/KovraBase.h>
#include <kovra/TlFactory.h>

#include "PlugInFolder.h"
#include "support/LogCapture.h"
#include "support/ScopedEnv.h"

namespace Kovra::Test {
namespace {

using testing::Contains;
using testing::HasSubstr;

/// As "[key=value,...]" for each entry.
std::string GlobalFilterAsText() {
    const DeviceInfoList* filter = GetGlobalDeviceFilterInstance();
    if (filter == nullptr) {
        return "none";
    }
    std::string text;
    for (const CDeviceInfo& entry : *filter) {
        gcstring_vector names;
        entry.GetPropertyNames(names);
        const char* separator = "[";
        for (const gcstring& name : names) {
            String_t value;
            entry.GetPropertyValue(name, value);
            text.append(std::exchange(separator, ",")).append(name).append("=").append(value);
        }
        text += "]";
    }
    return text;
}

TEST(DeviceFilter, IsParsedAtEachStart) {
    const struct {
        std::string variable;
        const char* filter;
        int entries;
        int conditions;
    } cases[] = {
        {"SerialNumber=1||SerialNumber = 2", "[SerialNumber=1][SerialNumber=2]", 2, 2},
        {"DeviceClass=Net&ModelName= a b &&&c=d", "[DeviceClass=Net,ModelName=a b,c=d]", 1, 3},
        {"a=1|b||||x||c=2||", "[a=1|b][c=2]", 2, 2},
        {"a=1&&==&&b=2||c=3", "[a=1][c=3]", 2, 2},
        {"a=1&&word&&b= &&c=2=3", "[a=1,c=2]", 1, 2},
        {"a=1&&a=%s", "[a=%s]", 1, 2},
        {"||||", "none", 0, 0},
    };
    for (const auto& c : cases) {
        const LogCapture log;
        const ScopedEnv variable("KOVRA_DEVICE_FILTER", c.variable);
        KovraInitialize();
        EXPECT_EQ(GlobalFilterAsText(), c.filter) << c.variable;
        KovraTerminate();
        EXPECT_EQ(GlobalFilterAsText(), "none");
        EXPECT_THAT(log.Text(), HasSubstr("Parsed " + std::to_string(c.entries) + " filter device infos containing " +
                                          std::to_string(c.conditions) + " conditions from '" + c.variable + "'"));
    }
}

TEST(DeviceFilter, AnEmptyVariableIsNoFilter) {
    const LogCapture log;
    const ScopedEnv variable("KOVRA_DEVICE_FILTER", "");
    const KovraAutoInitTerm kovra;
    EXPECT_EQ(GlobalFilterAsText(), "none");
    EXPECT_THAT(log.Text(), testing::Not(HasSubstr("Parsed")));
}

TEST(DeviceFilter, ANewLayerIsToldUnlessOnlyOtherClassesAreNamed) {
    const PlugInFolder folder;
    ScriptedPlugIn plugIn(folder, "A");
    plugIn.AddLayer("Net");
    const struct {
        std::optional<std::string> variable;
        int timesTold;
    } cases[] = {
        {std::nullopt, 1},
        {"SerialNumber=1", 1},
        {"DeviceClass=Usb||DeviceClass=Net", 1},
        {"DeviceClass=Usb", 0},
        {"SerialNumber=1||DeviceClass=Usb", 0},
    };
    for (const auto& c : cases) {
        const ScopedEnv variable("KOVRA_DEVICE_FILTER", c.variable);
        const KovraAutoInitTerm kovra;
        DeviceInfoList devices;
        CTlFactory::GetInstance().EnumerateDevices(devices);
        CTlFactory::GetInstance().EnumerateDevices(devices);
        EXPECT_THAT(plugIn.TakeCalls(), Contains("Net: PassesFilter").Times(c.timesTold)) << c.variable.value_or("");
    }
}

}  // namespace
}  // namespace Kovra::Test
