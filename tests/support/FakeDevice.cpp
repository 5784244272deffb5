/*
 * Plays a camera whose calls all go into a CallScript, which can make them throw or run a test's
 * action. Commands travel from the XML of FakeDevice::Command through a node map to CommandPort,
 * which notes their names. Posted events wait in FakeEventGrabber's queue until they are
 * retrieved, and an adapter turns their first byte into "EventValue". Counters and maps track what
 * was handed out, and the device's destructor expects all of it back.
 */
#include "support/FakeDevice.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <numeric>

#include <gtest/gtest.h>

#include <kovra/ChunkParser.h>
#include <kovra/IntegerParameter.h>

namespace Kovra::Test {
namespace {

// The index of each is its address.
constexpr const char* kCommands[] = {"AcquisitionStart", "AcquisitionStop", "TriggerSoftware"};

class CommandPort final : public GenApi::CPortImpl {
public:
    explicit CommandPort(CallScript& script) : m_script(script) {}

    // A command's register thus reads 0, which differs from its CommandValue of 1, so the command
    // counts as done.
    void Read(void* buffer, int64_t, int64_t length) override { std::memset(buffer, 0, static_cast<size_t>(length)); }
    void Write(const void*, int64_t address, int64_t) override { m_script.Note(kCommands[address]); }

private:
    CallScript& m_script;
};

class FakeEventAdapter final : public IEventAdapter {
public:
    FakeEventAdapter(CallScript& script, GenApi::INodeMap* nodeMap)
        : m_script(script), m_value(nodeMap, "EventValue") {}

    void DeliverMessage(const uint8_t* message, size_t length) override {
        m_script.Note("adapter.DeliverMessage");
        EXPECT_EQ(length, 576U);
        const uint8_t value = message[0];
        // Setting the node runs the callbacks registered on it, on this thread and before
        // DeliverMessage returns.
        m_value.SetValue(value);
        // The handlers have run, and must have left both the adapter and its message alone.
        EXPECT_TRUE(m_value.IsValid());
        EXPECT_EQ(message[0], value);
    }

private:
    CallScript& m_script;
    CIntegerParameter m_value;
};

class FakeChunkParser final : public ISelfReliantChunkParser {
public:
    // The counter is the device's liveParsers, held by reference, so the device must outlive its
    // parsers.
    FakeChunkParser(CallScript& script, std::atomic<int>& liveCount) : m_script(script), m_liveCount(liveCount) {
        ++m_liveCount;
    }

    void AttachBuffer(const void* buffer, int64_t length, GenApi::AttachStatistics_t*) override {
        m_script.Note("parser.AttachBuffer");
        EXPECT_GT(length, 0);
        // A parser finds the chunks from the end, so it may read every byte that it is given.
        const auto* const bytes = static_cast<const uint8_t*>(buffer);
        // The volatile result keeps the reads from being optimized away, so an address sanitizer
        // can notice a length that goes past the buffer.
        [[maybe_unused]] const volatile size_t sum = std::accumulate(bytes, bytes + length, size_t{0});
        UpdateBuffer(buffer);
    }
    void UpdateBuffer(const void* buffer) override { m_width.SetValue(*static_cast<const uint8_t*>(buffer)); }
    void DetachBuffer() override {
        // Reset before the note, so that a scripted exception finds the parser already detached.
        m_width.SetValue(0);
        m_script.Note("parser.DetachBuffer");
    }
    bool HasCRC() const override { return false; }
    bool CheckCRC() const override { return false; }
    GenApi::INodeMap* GetChunkDataNodeMap() override {
        m_script.Note("parser.GetChunkDataNodeMap");
        return m_nodeMap.get();
    }
    void Destroy() override {
        // Takes ownership first: the object is deleted on leaving, even if the note throws, and
        // stays alive while its members are still used.
        const std::unique_ptr<FakeChunkParser> self(this);
        --m_liveCount;
        m_script.Note("parser.Destroy");
    }

private:
    CallScript& m_script;
    std::atomic<int>& m_liveCount;
    const NodeMapPtr m_nodeMap = MakeNodeMap(R"(<Integer Name="ChunkWidth"/>)");
    // Must be declared after m_nodeMap, from which it is initialized and which it must not
    // outlive.
    CIntegerParameter m_width{m_nodeMap.get(), "ChunkWidth"};
};

}  // namespace

void FakeEventGrabber::Post(uint8_t value, uint32_t errorCode) {
    const std::lock_guard lock(m_mutex);
    // Post(7) queues a message that starts with 7 and has no description; Post(7, 5) queues the
    // same byte with error code 5 and "garbled".
    m_messages.push_back({errorCode, 0, errorCode != 0 ? "garbled" : "", {value}});
    m_messageReady.Signal();
}

void FakeEventGrabber::Open() {
    m_script.Note("events.Open");
    // The note comes first, so a scripted failure leaves the grabber closed. The exchange also
    // catches a second Open without a Close.
    EXPECT_FALSE(isOpen.exchange(true));
}

void FakeEventGrabber::Close() {
    isOpen = false;
    m_script.Note("events.Close");
}

bool FakeEventGrabber::RetrieveEvent(CameraEventRecord& record) {
    // Noted before the lock is taken, because an action may call Post, which locks the same mutex.
    m_script.Note("events.RetrieveEvent");
    EXPECT_TRUE(isOpen);
    const std::lock_guard lock(m_mutex);
    if (m_messages.empty()) {
        return false;
    }
    record = m_messages.front();
    m_messages.pop_front();
    // The object stays signaled while messages remain: after two posts, the first retrieval leaves
    // it set and the second resets it. Doing this under the lock keeps a concurrent Post from
    // losing its signal.
    if (m_messages.empty()) {
        m_messageReady.Reset();
    }
    return true;
}

const WaitObject& FakeEventGrabber::GetWaitObject() const {
    m_script.Note("events.GetWaitObject");
    return m_messageReady;
}

std::string FakeDevice::Command(const std::string& name, const std::string& body) {
    // The address is the name's index, which CommandPort uses to look the name up again:
    // "AcquisitionStop" gets 1. The name must be in kCommands, as any other would get 3, one past
    // its end.
    const auto address = std::find(std::begin(kCommands), std::end(kCommands), name) - std::begin(kCommands);
    return "<Command Name='" + name + "'>" + body + "<pValue>" + name + "Register</pValue>" +
           "<CommandValue>1</CommandValue></Command><IntReg Name='" + name + "Register'><Address>" +
           std::to_string(address) + "</Address><Length>1</Length><AccessMode>RW</AccessMode><pPort>Device</pPort>" +
           "<Cachable>NoCache</Cachable></IntReg>";
}

const std::string FakeDevice::kGrabFeatures = Command("AcquisitionStart") + Command("AcquisitionStop") + R"(
    <Integer Name="PayloadSize"><Value>64</Value></Integer>
    <Boolean Name="ChunkModeActive"><Value>false</Value></Boolean>
    <Enumeration Name="AcquisitionMode">
        <EnumEntry Name="SingleFrame"><Value>0</Value></EnumEntry>
        <EnumEntry Name="Continuous"><Value>1</Value></EnumEntry>
        <Value>0</Value>
    </Enumeration>)";

const std::string FakeDevice::kEventFeatures =
    R"(<Integer Name="EventSelector"/><Integer Name="EventValue"/><Integer Name="OtherValue"/>)";

FakeDevice::FakeDevice(CallScript& script, const std::string& features)
    : stream(script), events(script), m_script(script), m_port(std::make_unique<CommandPort>(script)) {
    info.SetDeviceClass("Fake").SetFullName("Fake camera");
    if (!features.empty()) {
        nodeMap = MakeNodeMap("<Port Name='Device'/>" + features);
        // The registers name "Device" as their pPort, so this connection is what brings their
        // writes to CommandPort.
        nodeMap->Connect(m_port.get(), "Device");
    }
}

FakeDevice::~FakeDevice() { EXPECT_EQ(Leftovers(), ""); }

void FakeDevice::Unplug() {
    const std::lock_guard lock(m_callbackMutex);
    // The lock is held throughout, so a callback must not register or deregister on this thread,
    // and a deregistration on another thread waits until the callbacks are done.
    for (const auto& entry : m_callbacks) {
        entry.second->Invoke(this);
    }
}

void FakeDevice::CloseBehindTheBack() {
    m_isOpen = false;
    stream.Reset();
}

std::string FakeDevice::Leftovers() const {
    const std::lock_guard lock(m_callbackMutex);
    // Each name brings its own trailing blank: a callback and a buffer left over give "callback
    // buffer ".
    return std::string(m_callbacks.empty() ? "" : "callback ") + (m_liveAdapters == 0 ? "" : "adapter ") +
           (liveParsers == 0 ? "" : "parser ") + (events.isOpen ? "events " : "") +
           (stream.RegisteredCount() == 0 ? "" : "buffer ");
}

void FakeDevice::Open(AccessModeSet modes) {
    m_script.Note("device.Open");
    EXPECT_FALSE(m_isOpen.exchange(true));
    m_modes = modes;
}

void FakeDevice::Close() {
    // The state changes before the note, so the device is closed even when the script makes this
    // call throw.
    CloseBehindTheBack();
    m_script.Note("device.Close");
}

bool FakeDevice::IsOpen() const {
    m_script.Note("device.IsOpen");
    return m_isOpen;
}

AccessModeSet FakeDevice::GetAccessMode() const {
    m_script.Note("device.GetAccessMode");
    return m_modes;
}

const CDeviceInfo& FakeDevice::GetDeviceInfo() const {
    m_script.Note("device.GetDeviceInfo");
    return info;
}

IStreamGrabber* FakeDevice::GetStreamGrabber(uint32_t index) {
    m_script.Note("device.GetStreamGrabber");
    return hasGrabbers && index == 0 ? &stream : nullptr;
}

IEventGrabber* FakeDevice::GetEventGrabber() {
    m_script.Note("device.GetEventGrabber");
    return hasGrabbers ? &events : nullptr;
}

GenApi::INodeMap* FakeDevice::GetNodeMap() {
    m_script.Note("device.GetNodeMap");
    return nodeMap.get();
}

GenApi::INodeMap* FakeDevice::GetTLNodeMap() {
    m_script.Note("device.GetTLNodeMap");
    return tlNodeMap.get();
}

IEventAdapter* FakeDevice::CreateEventAdapter() {
    m_script.Note("device.CreateEventAdapter");
    // Reached only if the note did not throw, so a scripted failure leaves no adapter to give
    // back.
    ++m_liveAdapters;
    return new FakeEventAdapter(m_script, nodeMap.get());
}

void FakeDevice::DestroyEventAdapter(IEventAdapter* adapter) {
    // The cast relies on the adapter having come from CreateEventAdapter.
    delete static_cast<FakeEventAdapter*>(adapter);
    --m_liveAdapters;
    m_script.Note("device.DestroyEventAdapter");
}

ISelfReliantChunkParser* FakeDevice::CreateChunkParser() {
    m_script.Note("device.CreateChunkParser");
    return makesParsers ? new FakeChunkParser(m_script, liveParsers) : nullptr;
}

RemovalCallbackHandle FakeDevice::RegisterRemovalCallback(const Base_Callback1Body& callback) {
    m_script.Note("device.RegisterRemovalCallback");
    if (!reportsRemoval) {
        return 0;
    }
    const std::lock_guard lock(m_callbackMutex);
    // Handles start at 1 and are not reused, which keeps 0 free to mean that nothing was
    // registered. The map owns the clone, so the caller's callback object may go away.
    m_callbacks[++m_lastHandle] = callback.Clone();
    return m_lastHandle;
}

bool FakeDevice::DeregisterRemovalCallback(RemovalCallbackHandle handle) {
    {
        const std::lock_guard lock(m_callbackMutex);
        // An unknown handle, one given back twice or the 0 of a refused registration erases
        // nothing and fails the test. The lock ends with this block, so the action of the note
        // below may call Unplug.
        EXPECT_EQ(m_callbacks.erase(handle), 1U);
    }
    m_script.Note("device.DeregisterRemovalCallback");
    return true;
}

bool FakeDevice::IsChunkNodeMapDescriptionAvailable() const {
    m_script.Note("device.IsChunkNodeMapDescriptionAvailable");
    return hasChunkDescription;
}

}  // namespace Kovra::Test
