#pragma once

#include <atomic>

#include <genicam/Export.h>
#include <kovra/Interface.h>
#include <kovra/TransportLayer.h>

namespace Kovra {

/// The interface for a transport layer that has none of its own: it offers all devices of the layer, whether it is open
/// or not, and has no node map. Any thread may use it.
class KOVRA_API CDefaultInterface : public CInterfaceBase<IInterface>, public IInterfacePrivate {
public:
    /// \p layer must outlive the interface.
    /// \throws InvalidArgumentException when it is null.
    CDefaultInterface(ITransportLayer* layer, const CInterfaceInfo& info);

    IKovraDevice* CreateDevice(const String_t& fullName) override;
    IKovraDevice* CreateDevice(const CDeviceInfo& info, const GenICam::gcstring_vector& options) override;
    IKovraDevice* CreateDevice(const CDeviceInfo& info) override;
    IKovraDevice* CreateFirstDevice(const CDeviceInfo& info, const GenICam::gcstring_vector& options) override;
    IKovraDevice* CreateFirstDevice(const CDeviceInfo& info = CDeviceInfo()) override;
    void DestroyDevice(IKovraDevice* device) override;
    bool IsDeviceAccessible(const CDeviceInfo& info, AccessModeSet modes, EDeviceAccessiblityInfo* reason) override;
    void Delete() override;

protected:
    void InternalOpen() override;
    void InternalClose() override;
    bool InternalIsOpen() const override;
    const CInterfaceInfo& InternalGetInterfaceInfo() const override;

    /// \throws LogicalErrorException while the interface is closed.
    GenApi::INodeMap* InternalGetNodeMap() override;

    int InternalEnumerateDevices(DeviceInfoList& list) override;

private:
    std::atomic<bool> m_open{false};
    ITransportLayer* const m_layer;
    const CInterfaceInfo m_info;
};

}  // namespace Kovra
