#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include <genicam/Mutex.h>
#include <kovra/TransportLayer.h>

#include "Device.h"
#include "Link.h"

namespace Kovra::Emulator {

/// Offers as many cameras as KOVRA_EMULATED_CAMERAS says at the time of asking, with the serial numbers 0, 1, 2 ...
/// Destroying the layer destroys the devices that are left, because their threads run code of this plug-in.
class TransportLayer final : public ITransportLayer, public ITransportLayerPrivate {
public:
    static constexpr size_t kMaxCameras = 256;

    static CTlInfo Describe();

    CTlInfo GetTlInfo() const override { return Describe(); }

    int EnumerateDevices(DeviceInfoList& list, const DeviceInfoList& filter, bool addToList) override;
    int EnumerateDevices(DeviceInfoList& list, bool addToList) override;

    /// The emulator knows no options.
    IKovraDevice* CreateDevice(const String_t& fullName) override;
    IKovraDevice* CreateDevice(const CDeviceInfo& info, const gcstring_vector& options) override;
    IKovraDevice* CreateDevice(const CDeviceInfo& info) override;
    IKovraDevice* CreateFirstDevice(const CDeviceInfo& info, const gcstring_vector& options) override;
    IKovraDevice* CreateFirstDevice(const CDeviceInfo& info) override;
    void DestroyDevice(IKovraDevice* device) override;

    bool IsDeviceAccessible(const CDeviceInfo& info, AccessModeSet modes, EDeviceAccessiblityInfo* reason) override;

    void AddRef() override { ++m_references; }
    uint32_t Release() override { return --m_references; }
    void SetProperty(int /*id*/, const void* /*data*/, size_t /*size*/) override {}

private:
    IKovraDevice* AddDevice(size_t camera);
    std::unique_ptr<Device> RemoveDevice(IKovraDevice* device);

    uint32_t m_references = 0;  // Guarded by the factory's lock, which the plug-in cannot name to the compiler.
    std::array<Socket, kMaxCameras> m_sockets;

    GenApi::Mutex m_mutex;
    std::vector<std::unique_ptr<Device>> m_devices KOVRA_GUARDED_BY(m_mutex);
};

}  // namespace Kovra::Emulator
