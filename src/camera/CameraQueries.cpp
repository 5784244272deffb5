// What a camera answers about itself and its device, and the client's values that it keeps.

#include <optional>
#include <string>
#include <string_view>

#include <kovra/DeviceClass.h>
#include <kovra/IntegerParameter.h>

#include "camera/CameraLog.h"
#include "camera/InstantCameraImpl.h"
#include "runtime/CurrentException.h"

namespace Kovra {
namespace {

/// Runs when the camera and the last buffer have let go of a factory, which may be after the camera has gone.
struct CBufferFactoryDeallocator {
    void operator()(IBufferFactory* factory) const noexcept {
        if (!destroy) {
            return;
        }
        const size_t id = LogId(factory);
        CAMERA_LOG(Notice, camera, "DestroyBufferFactory [factory=%zx]", id);
        try {
            factory->DestroyBufferFactory();
        } catch (...) {
            if (const std::optional<std::string> text = CurrentExceptionText()) {
                CAMERA_LOG(Error, camera, "Exception caught while DestroyBufferFactory is called [factory=%zx][msg=%s]",
                           id, text->c_str());
            } else {
                CAMERA_LOG(Error, camera, "Unknown exception caught while DestroyBufferFactory is called [factory=%zx]",
                           id);
            }
        }
    }

    bool destroy;
    const void* camera;
};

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

IKovraDevice& CInstantCamera::CInstantCameraImpl::CheckAttached() {
    if (!m_device.IsAttached()) {
        GENICAM_THROW(RuntimeException, "No device attached.");
    }
    if (m_isDeviceRemoved) {
        GENICAM_THROW(RuntimeException, "The camera device has been physically removed.");
    }
    return *m_device.Get();
}

IKovraDevice& CInstantCamera::CInstantCameraImpl::GetDevice() {
    Locked lock(m_lock);
    return CheckAttached();
}

bool CInstantCamera::CInstantCameraImpl::IsKovraDeviceAttached() {
    Locked lock(m_lock);
    return m_device.IsAttached();
}

bool CInstantCamera::CInstantCameraImpl::HasOwnership() {
    Locked lock(m_lock);
    return m_device.IsOwned();
}

bool CInstantCamera::CInstantCameraImpl::IsOpen() {
    Locked lock(m_lock);
    bool isOpen = false;
    RunGuarded("checking device is open in IsOpen", [&] { isOpen = m_device.IsAttached() && m_device->IsOpen(); });
    return isOpen;
}

bool CInstantCamera::CInstantCameraImpl::IsGrabbing() {
    Locked lock(m_lock);
    return m_grabEngine.IsGrabbing();
}

size_t CInstantCamera::CInstantCameraImpl::GetQueuedBufferCount() {
    Locked lock(m_lock);
    return m_grabEngine.GetQueuedCount();
}

const CDeviceInfo& CInstantCamera::CInstantCameraImpl::GetDeviceInfo() {
    Locked lock(m_lock);
    return m_device.IsAttached() ? m_device->GetDeviceInfo() : m_emptyDeviceInfo;
}

auto CInstantCamera::CInstantCameraImpl::GetDeviceClass() -> DeviceClass {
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

bool CInstantCamera::CInstantCameraImpl::IsCxp() {
    if (GetDeviceClass() != DeviceClass::GenTl) {
        return false;
    }
    Locked lock(m_lock);
    return m_owner.GetDeviceInfo().GetTLType() == "CXP";
}

VersionInfo CInstantCamera::CInstantCameraImpl::GetSfncVersion() {
    Locked lock(m_lock);
    IKovraDevice& device = CheckAttached();
    if (!m_sfncVersion) {
        m_sfncVersion = ReadSfncVersion(device.GetNodeMap());
    }
    return *m_sfncVersion;
}

GenApi::INodeMap& CInstantCamera::CInstantCameraImpl::GetEmptyNodeMap() {
    std::call_once(m_emptyNodeMapMade, [&] { m_emptyNodeMap.Reset(GenApi::CNodeMapFactory::CreateEmptyNodeMap()); });
    return *m_emptyNodeMap;
}

GenApi::INodeMap& CInstantCamera::CInstantCameraImpl::OrEmpty(GenApi::INodeMap* nodeMap) {
    return nodeMap != nullptr ? *nodeMap : GetEmptyNodeMap();
}

GenApi::INodeMap& CInstantCamera::CInstantCameraImpl::GetNodeMap() {
    Locked lock(m_lock);
    return OrEmpty(CheckAttached().GetNodeMap());
}

GenApi::INodeMap& CInstantCamera::CInstantCameraImpl::GetTLNodeMap() {
    Locked lock(m_lock);
    return OrEmpty(CheckAttached().GetTLNodeMap());
}

GenApi::INodeMap& CInstantCamera::CInstantCameraImpl::GetStreamGrabberNodeMap() {
    Locked lock(m_lock);
    IStreamGrabber* grabber = CheckOpen("Cannot get the stream grabber from a closed device.").GetStreamGrabber(0);
    return OrEmpty(grabber != nullptr ? grabber->GetNodeMap() : nullptr);
}

GenApi::INodeMap& CInstantCamera::CInstantCameraImpl::GetEventGrabberNodeMap() {
    Locked lock(m_lock);
    IEventGrabber* grabber = CheckOpen("Cannot get the event grabber from a closed device.").GetEventGrabber();
    return OrEmpty(grabber != nullptr ? grabber->GetNodeMap() : nullptr);
}

GenApi::INodeMap& CInstantCamera::CInstantCameraImpl::GetInstantCameraNodeMap() {
    Locked lock(m_lock);
    return *m_nodes;
}

const WaitObject& CInstantCamera::CInstantCameraImpl::GetCameraEventWaitObject() {
    Locked lock(m_lock);
    const IEventGrabber* grabber = CheckOpen("The device is not open.").GetEventGrabber();
    return grabber != nullptr ? grabber->GetWaitObject() : m_neverSignalled;
}

IKovraDevice& CInstantCamera::CInstantCameraImpl::CheckOpen(const char* messageIfClosed) {
    IKovraDevice& device = CheckAttached();
    if (!IsOpen()) {
        GENICAM_THROW(RuntimeException, "%s", messageIfClosed);
    }
    return device;
}

void CInstantCamera::CInstantCameraImpl::SetCameraContext(intptr_t context) {
    Locked lock(m_lock);
    m_cameraContext = context;
}

intptr_t CInstantCamera::CInstantCameraImpl::GetCameraContext() {
    Locked lock(m_lock);
    return m_cameraContext;
}

void CInstantCamera::CInstantCameraImpl::SetBufferFactory(IBufferFactory* factory, ECleanup cleanup) {
    Locked lock(m_lock);
    // Letting go of the present factory must not destroy it when it is also the new one.
    if (factory != m_bufferFactory.get()) {
        m_bufferFactory.reset();
    }
    if (factory == nullptr) {
        return;
    }
    CAMERA_LOG(Notice, &m_owner, "Setting buffer factory [factory=%zx]", LogId(factory));
    const CBufferFactoryDeallocator deallocator{cleanup == Cleanup_Destroy, &m_owner};
    if (m_bufferFactory) {
        *std::get_deleter<CBufferFactoryDeallocator>(m_bufferFactory) = deallocator;
    } else {
        m_bufferFactory.reset(factory, deallocator);
    }
}

}  // namespace Kovra
