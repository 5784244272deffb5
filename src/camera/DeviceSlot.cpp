#include "camera/DeviceSlot.h"

#include <string_view>
#include <utility>

#include <kovra/DeviceClass.h>
#include <kovra/IntegerParameter.h>

#include "camera/CameraLog.h"

namespace Kovra {
namespace {

VersionInfo ReadSfncVersion(GenApi::INodeMap* nodeMap) {
    if (!CIntegerParameter(nodeMap, "DeviceSFNCVersionMajor").IsValid()) {
        return {};
    }
    const auto read = [&](const char* name) {
        CIntegerParameter number(nodeMap, name);
        if (!GenApi::IsReadable(number.GetAccessMode())) {
            GENICAM_THROW(RuntimeException, "Failed to read SFNC version from camera device node map.");
        }
        return static_cast<uint32_t>(number.GetValue());
    };
    return {read("DeviceSFNCVersionMajor"), read("DeviceSFNCVersionMinor"), read("DeviceSFNCVersionSubMinor")};
}

}  // namespace

DeviceSlot::DeviceSlot(const CInstantCamera& camera, std::function<void()> onRemoved)
    : m_removal(camera, std::move(onRemoved)) {}

void DeviceSlot::Hold(IKovraDevice& device, ECleanup cleanup) {
    m_device = &device;
    m_isOwned = cleanup == Cleanup_Destroy;
    m_attachment = ++m_lastAttachment;
    m_announced = 0;
}

IKovraDevice* DeviceSlot::LetGo() {
    m_isOwned = false;
    m_attachment = 0;
    m_announced = 0;
    m_isRemovalTold = false;
    m_openReasons = 0;
    m_removal.Forget();
    m_deviceClass = DeviceClass::NotDetermined;
    m_sfncVersion.reset();
    return std::exchange(m_device, nullptr);
}

IKovraDevice& DeviceSlot::CheckAttached() const {
    if (m_device == nullptr) {
        GENICAM_THROW(RuntimeException, "No device attached.");
    }
    if (m_removal.IsRemoved()) {
        GENICAM_THROW(RuntimeException, "The camera device has been physically removed.");
    }
    return *m_device;
}

bool DeviceSlot::IsOpen() const {
    bool isOpen = false;
    RunGuarded("checking device is open in IsOpen", [&] { isOpen = m_device != nullptr && m_device->IsOpen(); });
    return isOpen;
}

auto DeviceSlot::GetDeviceClass() const -> DeviceClass {
    if (m_deviceClass == DeviceClass::NotDetermined && m_device != nullptr) {
        const gcstring name = m_device->GetDeviceInfo().GetDeviceClass();
        m_deviceClass = name == kDeviceClassGigE                                              ? DeviceClass::GigE
                        : name == kDeviceClassUsb                                             ? DeviceClass::Usb
                        : name == kDeviceClassCameraLink                                      ? DeviceClass::CameraLink
                        : std::string_view(name.c_str()).starts_with(kDeviceClassGenTlPrefix) ? DeviceClass::GenTl
                                                                                              : DeviceClass::Other;
    }
    return m_deviceClass;
}

VersionInfo DeviceSlot::GetSfncVersion() {
    IKovraDevice& device = CheckAttached();
    if (!m_sfncVersion) {
        m_sfncVersion = ReadSfncVersion(device.GetNodeMap());
    }
    return *m_sfncVersion;
}

}  // namespace Kovra
