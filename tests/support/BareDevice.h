/*
 * Implements the device interface with a stored description and a set of access modes, and answers
 * requests for grabbers, node maps, adapters and parsers with null. Removal callbacks are not
 * kept: registering returns 0 and deregistering returns false.
 */
#pragma once

#include <cstdint>

#include <kovra/Device.h>

namespace Kovra::Test {

/// A device that opens and closes, and has nothing but its description.
class BareDevice : public IKovraDevice {
public:
    explicit BareDevice(const CDeviceInfo& info = CDeviceInfo()) : m_info(info) {}

    // The modes are the whole open state, so opening with an empty set leaves IsOpen false, and a
    // second Open simply replaces the first one's modes.
    void Open(AccessModeSet modes) override { m_modes = modes; }
    void Close() override { m_modes.reset(); }
    bool IsOpen() const override { return m_modes.any(); }
    AccessModeSet GetAccessMode() const override { return m_modes; }
    const CDeviceInfo& GetDeviceInfo() const override { return m_info; }

    IStreamGrabber* GetStreamGrabber(uint32_t) override { return nullptr; }
    IEventGrabber* GetEventGrabber() override { return nullptr; }
    GenApi::INodeMap* GetNodeMap() override { return nullptr; }
    GenApi::INodeMap* GetTLNodeMap() override { return nullptr; }
    IEventAdapter* CreateEventAdapter() override { return nullptr; }
    void DestroyEventAdapter(IEventAdapter*) override {}
    ISelfReliantChunkParser* CreateChunkParser() override { return nullptr; }
    RemovalCallbackHandle RegisterRemovalCallback(const Base_Callback1Body&) override { return 0; }
    bool DeregisterRemovalCallback(RemovalCallbackHandle) override { return false; }

private:
    CDeviceInfo m_info;
    AccessModeSet m_modes;
};

}  // namespace Kovra::Test
