#include "camera/DeviceQueries.h"

#include <string_view>

#include <kovra/DeviceClass.h>
#include <kovra/EventGrabber.h>
#include <kovra/IntegerParameter.h>
#include <kovra/StreamGrabber.h>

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

IKovraDevice& DeviceQueries::CheckAttached() {
    if (!m_device.IsAttached()) {
        GENICAM_THROW(RuntimeException, "No device attached.");
    }
    if (m_isDeviceRemoved) {
        GENICAM_THROW(RuntimeException, "The camera device has been physically removed.");
    }
    return *m_device.Get();
}

IKovraDevice& DeviceQueries::CheckStillAttached(AttachedDevice::Attachment began) {
    IKovraDevice& device = CheckAttached();
    if (!m_device.IsStill(began)) {
        GENICAM_THROW(RuntimeException, "A handler has attached another device meanwhile.");
    }
    return device;
}

IKovraDevice& DeviceQueries::GetDevice() {
    Locked lock(m_lock);
    return CheckAttached();
}

bool DeviceQueries::IsKovraDeviceAttached() {
    Locked lock(m_lock);
    return m_device.IsAttached();
}

bool DeviceQueries::HasOwnership() {
    Locked lock(m_lock);
    return m_device.IsOwned();
}

bool DeviceQueries::IsOpen() {
    Locked lock(m_lock);
    bool isOpen = false;
    RunGuarded("checking device is open in IsOpen",
               [&]() KOVRA_REQUIRES(m_lock) { isOpen = m_device.IsAttached() && m_device->IsOpen(); });
    return isOpen;
}

const CDeviceInfo& DeviceQueries::GetDeviceInfo() {
    Locked lock(m_lock);
    return m_device.IsAttached() ? m_device->GetDeviceInfo() : m_emptyDeviceInfo;
}

auto DeviceQueries::GetDeviceClass() -> DeviceClass {
    if (const DeviceClass known = m_deviceClass; known != DeviceClass::NotDetermined) {
        return known;
    }
    Locked lock(m_lock);
    if (m_device.IsAttached()) {
        const gcstring name = m_device->GetDeviceInfo().GetDeviceClass();
        m_deviceClass = name == kDeviceClassGigE                                              ? DeviceClass::GigE
                        : name == kDeviceClassUsb                                             ? DeviceClass::Usb
                        : name == kDeviceClassCameraLink                                      ? DeviceClass::CameraLink
                        : std::string_view(name.c_str()).starts_with(kDeviceClassGenTlPrefix) ? DeviceClass::GenTl
                                                                                              : DeviceClass::Other;
    }
    return m_deviceClass;
}

bool DeviceQueries::IsCxp() {
    if (GetDeviceClass() != DeviceClass::GenTl) {
        return false;
    }
    Locked lock(m_lock);
    return m_owner.GetDeviceInfo().GetTLType() == "CXP";
}

void DeviceQueries::ForgetDevice() {
    m_deviceClass = DeviceClass::NotDetermined;
    m_sfncVersion.reset();
}

VersionInfo DeviceQueries::GetSfncVersion() {
    Locked lock(m_lock);
    IKovraDevice& device = CheckAttached();
    if (!m_sfncVersion) {
        m_sfncVersion = ReadSfncVersion(device.GetNodeMap());
    }
    return *m_sfncVersion;
}

GenApi::INodeMap& DeviceQueries::GetEmptyNodeMap() {
    std::call_once(m_emptyNodeMapMade, [&] { m_emptyNodeMap.Reset(GenApi::CNodeMapFactory::CreateEmptyNodeMap()); });
    return *m_emptyNodeMap;
}

GenApi::INodeMap& DeviceQueries::OrEmpty(GenApi::INodeMap* nodeMap) {
    return nodeMap != nullptr ? *nodeMap : GetEmptyNodeMap();
}

GenApi::INodeMap& DeviceQueries::GetNodeMap() {
    Locked lock(m_lock);
    return OrEmpty(CheckAttached().GetNodeMap());
}

GenApi::INodeMap& DeviceQueries::GetTLNodeMap() {
    Locked lock(m_lock);
    return OrEmpty(CheckAttached().GetTLNodeMap());
}

GenApi::INodeMap& DeviceQueries::GetStreamGrabberNodeMap() {
    Locked lock(m_lock);
    IStreamGrabber* grabber = CheckOpen("Cannot get the stream grabber from a closed device.").GetStreamGrabber(0);
    return OrEmpty(grabber != nullptr ? grabber->GetNodeMap() : nullptr);
}

GenApi::INodeMap& DeviceQueries::GetEventGrabberNodeMap() {
    Locked lock(m_lock);
    IEventGrabber* grabber = CheckOpen("Cannot get the event grabber from a closed device.").GetEventGrabber();
    return OrEmpty(grabber != nullptr ? grabber->GetNodeMap() : nullptr);
}

GenApi::INodeMap& DeviceQueries::GetInstantCameraNodeMap() {
    Locked lock(m_lock);
    return *m_nodes;
}

const WaitObject& DeviceQueries::GetCameraEventWaitObject() {
    Locked lock(m_lock);
    const IEventGrabber* grabber = CheckOpen("The device is not open.").GetEventGrabber();
    return grabber != nullptr ? grabber->GetWaitObject() : m_neverSignalled;
}

IKovraDevice& DeviceQueries::CheckOpen(const char* messageIfClosed) {
    IKovraDevice& device = CheckAttached();
    if (!IsOpen()) {
        GENICAM_THROW(RuntimeException, "%s", messageIfClosed);
    }
    return device;
}

}  // namespace Kovra
