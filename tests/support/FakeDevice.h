#pragma once

#include <atomic>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include <genicam/Port.h>
#include <kovra/Device.h>
#include <kovra/EventGrabber.h>

#include "support/CallScript.h"
#include "support/FakeStreamGrabber.h"
#include "support/NodeMaps.h"

namespace Kovra::Test {

/// An event grabber whose messages the test posts. Its calls are noted as "events.Open" and so on.
class FakeEventGrabber final : public IEventGrabber {
public:
    explicit FakeEventGrabber(CallScript& script) : m_script(script) {}

    /// A message that sets the device's "EventValue". One with an error code has the description "garbled".
    void Post(uint8_t value, uint32_t errorCode = 0);
    /// Signals a message that does not exist.
    void SignalInVain() { m_messageReady.Signal(); }

    void Open() override;
    void Close() override;
    bool RetrieveEvent(CameraEventRecord& record) override;
    const WaitObject& GetWaitObject() const override;
    GenApi::INodeMap* GetNodeMap() override { return nodeMap.get(); }

    NodeMapPtr nodeMap;
    std::atomic<bool> isOpen = false;

private:
    CallScript& m_script;

    // Guards all that follows.
    std::mutex m_mutex;
    std::deque<CameraEventRecord> m_messages;
    WaitObjectEx m_messageReady = WaitObjectEx::Create();
};

/// A device that belongs to the test and to no transport layer. It notes its calls as "device.Open" and so on, those of
/// its event adapters and chunk parsers as "adapter..." and "parser...", and its commands by their names. A call that
/// gives something back has its effect even if it is scripted to fail; no other does.
///
/// A chunk parser reports the first byte of its buffer as "ChunkWidth". The public members may be changed while no
/// other thread uses the device.
class FakeDevice final : public IKovraDevice, public IKovraDevicePrivate {
public:
    /// The XML of what a camera needs to open and grab, with a "PayloadSize" of 64 and "ChunkModeActive" off.
    static const std::string kGrabFeatures;
    /// The XML of a command that is noted when it is executed: "AcquisitionStart", "AcquisitionStop" or
    /// "TriggerSoftware". \p body holds further children of the node.
    static std::string Command(const std::string& name, const std::string& body = "");
    /// The XML of "EventSelector", and of "EventValue" and "OtherValue" for handlers to watch.
    static const std::string kEventFeatures;

    /// Without \p features, the device has no node map.
    explicit FakeDevice(CallScript& script, const std::string& features = kGrabFeatures + kEventFeatures);
    ~FakeDevice() override;

    /// Invokes the removal callbacks, on this thread.
    void Unplug();
    /// Is closed from now on, without noting a call.
    void CloseBehindTheBack();
    /// Names what a camera has taken or opened and not given back. Empty if there is nothing.
    std::string Leftovers() const;

    void Open(AccessModeSet modes) override;
    void Close() override;
    bool IsOpen() const override;
    AccessModeSet GetAccessMode() const override;
    const CDeviceInfo& GetDeviceInfo() const override;
    IStreamGrabber* GetStreamGrabber(uint32_t index) override;
    IEventGrabber* GetEventGrabber() override;
    GenApi::INodeMap* GetNodeMap() override;
    GenApi::INodeMap* GetTLNodeMap() override;
    IEventAdapter* CreateEventAdapter() override;
    void DestroyEventAdapter(IEventAdapter* adapter) override;
    ISelfReliantChunkParser* CreateChunkParser() override;
    RemovalCallbackHandle RegisterRemovalCallback(const Base_Callback1Body& callback) override;
    bool DeregisterRemovalCallback(RemovalCallbackHandle handle) override;
    bool IsChunkNodeMapDescriptionAvailable() const override;

    CDeviceInfo info;
    NodeMapPtr nodeMap;
    NodeMapPtr tlNodeMap;
    FakeStreamGrabber stream;
    FakeEventGrabber events;
    bool hasGrabbers = true;
    bool hasChunkDescription = true;
    bool makesParsers = true;
    bool reportsRemoval = true;
    std::atomic<int> liveParsers = 0;

private:
    CallScript& m_script;
    std::unique_ptr<GenApi::CPortImpl> m_port;
    std::atomic<bool> m_isOpen = false;
    AccessModeSet m_modes;
    std::atomic<int> m_liveAdapters = 0;

    // Guards what follows.
    mutable std::mutex m_callbackMutex;
    std::map<RemovalCallbackHandle, std::unique_ptr<Base_Callback1Body>> m_callbacks;
    RemovalCallbackHandle m_lastHandle = 0;
};

}  // namespace Kovra::Test
