#include "TransportLayer.h"

#include <algorithm>
#include <charconv>
#include <string>

#include <kovra/DeviceClass.h>
#include <kovra/Utilities.h>
#include <kovra/Version.h>

namespace Kovra::Emulator {
namespace {

// The standard binding rules know the emulator by this name.
constexpr char kVendorName[] = "Dravek";

size_t CameraCount() {
    constexpr size_t kDefault = 2;
    gcstring text;
    if (!GetValueOfEnvironmentVariable("KOVRA_EMULATED_CAMERAS", text) || text.empty()) {
        return kDefault;
    }
    size_t count = 0;
    const char* const end = text.c_str() + text.length();
    const std::from_chars_result parsed = std::from_chars(text.c_str(), end, count);
    if (parsed.ec != std::errc() || parsed.ptr != end || count > TransportLayer::kMaxCameras) {
        GENICAM_THROW(RuntimeException, "KOVRA_EMULATED_CAMERAS must be a number from 0 to %zu, not '%s'.",
                      TransportLayer::kMaxCameras, text.c_str());
    }
    return count;
}

CDeviceInfo DescribeCamera(size_t camera) {
    const std::string number = std::to_string(camera);
    CDeviceInfo info;
    info.SetDeviceClass(kDeviceClassCamEmu)
        .SetVendorName(kVendorName)
        .SetModelName("Emulation")
        .SetSerialNumber(number.c_str())
        .SetFullName(("Emulation/" + number).c_str())
        .SetFriendlyName(("Emulated camera " + number).c_str());
    return info;
}

bool Passes(const CDeviceInfo& info, const DeviceInfoList* filter) {
    return filter == nullptr || filter->empty() ||
           std::any_of(filter->begin(), filter->end(), [&](const CDeviceInfo& entry) { return info.IsSubset(entry); });
}

// The factory applies neither filter: that is up to each layer.
std::vector<size_t> FindCameras(const DeviceInfoList& filter) {
    std::vector<size_t> cameras;
    const size_t count = CameraCount();
    for (size_t camera = 0; camera < count; ++camera) {
        const CDeviceInfo info = DescribeCamera(camera);
        if (Passes(info, &filter) && Passes(info, GetGlobalDeviceFilterInstance())) {
            cameras.push_back(camera);
        }
    }
    return cameras;
}

std::vector<size_t> FindCameras(const CDeviceInfo& info) {
    DeviceInfoList filter;
    filter.push_back(info);
    return FindCameras(filter);
}

size_t FirstOf(const std::vector<size_t>& cameras) {
    if (cameras.empty()) {
        GENICAM_THROW(RuntimeException, "No emulated camera has the given properties.");
    }
    return cameras.front();
}

size_t OnlyOf(const std::vector<size_t>& cameras) {
    if (cameras.size() > 1) {
        GENICAM_THROW(RuntimeException, "%zu emulated cameras have the given properties.", cameras.size());
    }
    return FirstOf(cameras);
}

}  // namespace

CTlInfo TransportLayer::Describe() {
    CTlInfo info;
    info.SetDeviceClass(kDeviceClassCamEmu);
    info.SetFullName("Dravek/CameraEmulator");
    info.SetFriendlyName("Camera emulator");
    info.SetVendorName(kVendorName);
    info.SetVersion(GetKovraVersionString());
    return info;
}

int TransportLayer::EnumerateDevices(DeviceInfoList& list, const DeviceInfoList& filter, bool addToList) {
    const std::vector<size_t> cameras = FindCameras(filter);
    if (!addToList) {
        list.clear();
    }
    for (const size_t camera : cameras) {
        list.push_back(DescribeCamera(camera));
    }
    return static_cast<int>(cameras.size());
}

int TransportLayer::EnumerateDevices(DeviceInfoList& list, bool addToList) {
    return EnumerateDevices(list, DeviceInfoList(), addToList);
}

IKovraDevice* TransportLayer::CreateDevice(const String_t& fullName) {
    return CreateDevice(CDeviceInfo().SetFullName(fullName));
}

IKovraDevice* TransportLayer::CreateDevice(const CDeviceInfo& info, const gcstring_vector& /*options*/) {
    return CreateDevice(info);
}

IKovraDevice* TransportLayer::CreateDevice(const CDeviceInfo& info) { return AddDevice(OnlyOf(FindCameras(info))); }

IKovraDevice* TransportLayer::CreateFirstDevice(const CDeviceInfo& info, const gcstring_vector& /*options*/) {
    return CreateFirstDevice(info);
}

IKovraDevice* TransportLayer::CreateFirstDevice(const CDeviceInfo& info) {
    return AddDevice(FirstOf(FindCameras(info)));
}

// The device ends outside the mutex, because that waits for its threads.
void TransportLayer::DestroyDevice(IKovraDevice* device) { RemoveDevice(device).reset(); }

bool TransportLayer::IsDeviceAccessible(const CDeviceInfo& info, AccessModeSet /*modes*/,
                                        EDeviceAccessiblityInfo* reason) {
    const std::vector<size_t> cameras = FindCameras(info);
    EDeviceAccessiblityInfo state = DeviceAccessibility_Unreachable;
    if (!cameras.empty()) {
        state = m_sockets[OnlyOf(cameras)].isTaken ? DeviceAccessibility_InUse : DeviceAccessibility_Free;
    }
    if (reason != nullptr) {
        *reason = state;
    }
    return state == DeviceAccessibility_Free;
}

IKovraDevice* TransportLayer::AddDevice(size_t camera) {
    auto device = std::make_unique<Device>(DescribeCamera(camera), m_sockets[camera]);
    const GenApi::MutexLock lock(m_mutex);
    return m_devices.emplace_back(std::move(device)).get();
}

std::unique_ptr<Device> TransportLayer::RemoveDevice(IKovraDevice* device) {
    const GenApi::MutexLock lock(m_mutex);
    const auto found =
        std::find_if(m_devices.begin(), m_devices.end(), [&](const auto& own) { return own.get() == device; });
    if (found == m_devices.end()) {
        GENICAM_THROW(InvalidArgumentException, "The device does not belong to the camera emulator.");
    }
    if ((*found)->IsInsideRemovalCallback()) {
        GENICAM_THROW(LogicalErrorException, "A device cannot be destroyed by its own removal callback.");
    }
    std::unique_ptr<Device> removed = std::move(*found);
    m_devices.erase(found);
    return removed;
}

}  // namespace Kovra::Emulator
