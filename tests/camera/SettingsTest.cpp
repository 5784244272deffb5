/*
 * Checks the camera's own parameters (defaults, write locks, counters and the port behind them)
 * and then what the default configuration does to a device when the camera opens. The Settings
 * tests use the rig of their fixture, while the DefaultConfiguration tests build rigs whose node
 * maps are assembled from XML. There, writes are noted in the script through node callbacks,
 * because the final state of a node cannot show which selector entry it was written for.
 */
#include <genicam/Pointer.h>
#include <kovra/EnumParameter.h>
#include <kovra/ThreadPriority.h>

#include "camera/Rig.h"

namespace Kovra::Test {
namespace {

using Settings = RigTest;

TEST_F(Settings, HaveTheirDefaultsAndAreLockedWhileTheyAreInUse) {
    // Serves both as a camera state and as the state from which a member is locked, so the order
    // matters. A member is writable while state < lockedFrom: one marked kGrabbing (2) is writable
    // when open (1) but not while grabbing (2). As a state, kAlways (0) means closed, where 0 < 0
    // keeps such members locked; kNever (3) lies above all states.
    enum LockedFrom { kAlways, kOpening, kGrabbing, kNever };
    const struct {
        IValueEx& member;
        const char* value;
        LockedFrom lockedFrom;
    } cases[] = {
        {camera.MaxNumBuffer, "10", kGrabbing},
        {camera.MaxNumQueuedBuffer, "50", kGrabbing},
        {camera.MaxNumGrabResults, "4294967295", kGrabbing},
        {camera.ChunkNodeMapsEnable, "1", kGrabbing},
        {camera.StaticChunkNodeMapPoolSize, "0", kGrabbing},
        {camera.GrabCameraEvents, "0", kOpening},
        {camera.MonitorModeActive, "0", kOpening},
        {camera.MigrationModeActive, "0", kOpening},
        {camera.NumQueuedBuffers, "0", kAlways},
        {camera.NumReadyBuffers, "0", kAlways},
        {camera.NumEmptyBuffers, "0", kAlways},
        {camera.OutputQueueSize, "5", kGrabbing},
        {camera.ClearBufferModeEnable, "0", kGrabbing},
        {camera.AcquisitionStartStopExecutionEnable, "1", kGrabbing},
        {camera.UseExtendedIdIfAvailable, "0", kGrabbing},
        {camera.BufferHandlingMode, "Pool", kNever},
        {camera.InternalGrabEngineThreadPriorityOverride, "0", kGrabbing},
        {camera.GrabLoopThreadUseTimeout, "0", kGrabbing},
        {camera.GrabLoopThreadTimeout, "5000", kGrabbing},
        {camera.GrabLoopThreadPriorityOverride, "0", kGrabbing},
    };
    const auto expectState = [&](LockedFrom state) {
        for (const auto& row : cases) {
            const gcstring name = row.member.GetNode()->GetName();
            // The member and the node map must lead to the same node, not to two with equal
            // values.
            EXPECT_EQ(row.member.GetNode(), camera.GetInstantCameraNodeMap().GetNode(name));
            EXPECT_EQ(row.member.IsWritable(), state < row.lockedFrom) << name << " in state " << state;
            // Values are not compared while grabbing, since the counters and the output queue size
            // then follow the grab.
            EXPECT_TRUE(state == kGrabbing || row.member.ToString() == row.value) << name << " in state " << state;
        }
    };
    expectState(kAlways);
    camera.Open();
    expectState(kOpening);
    camera.StartGrabbing();
    expectState(kGrabbing);
    // Walking back down checks that the locks are lifted again and that the defaults have
    // returned.
    camera.StopGrabbing();
    expectState(kOpening);
    camera.DetachDevice();
    expectState(kAlways);
}

TEST_F(Settings, PrioritiesSpanWhatTheSystemAllowsAndNeedTheirOverride) {
    int lowest = 0;
    int highest = 0;
    GetRTThreadPriorityCapabilities(lowest, highest);
    const struct {
        IIntegerEx& priority;
        IBooleanEx& isOverridden;
        int initial;
    } cases[] = {
        {camera.InternalGrabEngineThreadPriority, camera.InternalGrabEngineThreadPriorityOverride,
         std::clamp(25, lowest, highest)},
        {camera.GrabLoopThreadPriority, camera.GrabLoopThreadPriorityOverride, lowest},
    };
    for (const auto& row : cases) {
        EXPECT_EQ(std::tuple(row.priority.GetMin(), row.priority.GetValue(), row.priority.GetMax()),
                  std::tuple(lowest, row.initial, highest));
        EXPECT_FALSE(row.priority.IsWritable());
        row.isOverridden.SetValue(true);
        EXPECT_TRUE(row.priority.IsWritable());
        // Grabbing locks the priority even though its override is still on.
        camera.StartGrabbing();
        EXPECT_FALSE(row.priority.IsWritable());
        camera.StopGrabbing();
    }
}

TEST_F(Settings, CountersShowWhereTheBuffersAre) {
    const auto counters = [&] {
        return std::tuple(camera.NumQueuedBuffers(), camera.NumReadyBuffers(), camera.NumEmptyBuffers());
    };
    camera.MaxNumQueuedBuffer.SetValue(4);
    camera.StartGrabbing();
    // Of the ten buffers, four are queued as the limit allows, and the other six wait empty.
    EXPECT_EQ(counters(), std::tuple(4, 0, 6));
    // The size reads 5 outside a grab, but the default strategy shows the full number of buffers
    // while it runs.
    EXPECT_EQ(camera.OutputQueueSize(), 10);

    const CGrabResultPtr held = Grab();
    device.stream.Expose();
    device.stream.Expose();
    // The held result has a buffer that no counter shows: 4 + 2 + 3 + 1 = 10.
    EXPECT_TRUE(Eventually([&] { return counters() == std::tuple(4, 2, 3); }));
    EXPECT_EQ(camera.GetQueuedBufferCount(), 4U);

    camera.StopGrabbing();
    EXPECT_EQ(counters(), std::tuple(0, 0, 0));
    camera.BufferHandlingMode.SetValue(Dravek_InstantCameraParams::BufferHandlingMode_Stream);
    camera.StartGrabbing();
    // In stream mode the ten empty ones come on top of the four queued, so the sum is not
    // MaxNumBuffer.
    EXPECT_EQ(counters(), std::tuple(4, 0, 10));
}

TEST_F(Settings, TheQueuePortRefusesOtherAddressesAndLengths) {
    const GenApi::CPortPtr port = camera.GetInstantCameraNodeMap().GetNode("QueuePort");
    uint64_t value = 0;
    // Address 0x10 fails for its length, whereas 0x50 with the same length fails for its address.
    EXPECT_THROWS_WITH(port->Read(&value, 0x10, 8), RuntimeException,
                       "Invalid buffer size while reading from instant camera queue port.");
    EXPECT_THROWS_WITH(port->Read(&value, 0x50, 8), RuntimeException,
                       "Invalid address while reading from instant camera queue port.");
    // Writing judges the length first: eight bytes are refused for their size, and four bytes at
    // the same address for the address.
    EXPECT_THROWS_WITH(port->Write(&value, 0x10, 8), RuntimeException,
                       "Invalid buffer size while writing to instant camera queue port.");
    EXPECT_THROWS_WITH(port->Write(&value, 0x10, 4), RuntimeException,
                       "Invalid address while while writing to instant camera queue port.");
}

using DefaultConfiguration = LoggedTest;

/// The XML of an enumeration that stands on its first entry.
std::string Enumeration(const std::string& name, std::initializer_list<const char*> entries) {
    std::string xml = "<Enumeration Name='" + name + "'>";
    int value = 0;
    // The copy into a std::string is what makes the concatenation below work on the C strings.
    for (const std::string entry : entries) {
        xml += "<EnumEntry Name='" + entry + "'><Value>" + std::to_string(value++) + "</Value></EnumEntry>";
    }
    // Entries are numbered from 0, so this selects the first: {"On", "Off"} stands on "On". The
    // list must not be empty.
    return xml + "<Value>0</Value></Enumeration>";
}

/// Notes each write to \p feature with the entry that \p selector stands on, as in "FrameStart/Off".
void NoteWrites(Rig& rig, const char* selector, const char* feature) {
    GenApi::INodeMap* const nodeMap = rig.device.nodeMap.get();
    // The callback holds the rig by reference and the selector as a bare pointer, so both must
    // last as long as the node map. Callers pass string literals.
    GenApi::Register(*nodeMap->GetNode(feature), [&rig, nodeMap, selector](GenApi::INode* node) {
        // The selector is read at the moment of the write. The slash also marks these entries for
        // Take("/"), which leaves the other calls out.
        rig.script.Note(std::string(CParameter(nodeMap, selector).ToString().c_str()) + "/" +
                        CParameter(node).ToString().c_str());
    });
}

TEST_F(DefaultConfiguration, MakesTheDeviceRunFreelyAndProbesThePacketSize) {
    // Both modes start on an entry other than "Off", so reading "Off" later proves a write.
    Rig rig(FakeDevice::kGrabFeatures + Enumeration("TriggerSelector", {"FrameStart", "LineStart"}) +
            Enumeration("TriggerMode", {"On", "Off"}) + Enumeration("ImageCompressionMode", {"Lossy", "Off"}));
    // Executing the command writes 1 to Probed, which makes the probe visible at the end of the
    // test.
    rig.device.stream.nodeMap = MakeNodeMap(R"(<Integer Name="Probed"/>
        <Command Name="ProbePacketSize"><pValue>Probed</pValue><CommandValue>1</CommandValue></Command>)");
    NoteWrites(rig, "TriggerSelector", "TriggerMode");

    rig.camera.Open();
    EXPECT_EQ(rig.script.Take("/"), "FrameStart/Off LineStart/Off");
    // The configuration went through both triggers and has put the selector back where it stood.
    EXPECT_EQ(CEnumParameter(rig.camera.GetNodeMap(), "TriggerSelector").GetValue(), "FrameStart");
    EXPECT_EQ(CEnumParameter(rig.camera.GetNodeMap(), "ImageCompressionMode").GetValue(), "Off");
    EXPECT_EQ(CEnumParameter(rig.camera.GetNodeMap(), "AcquisitionMode").GetValue(), "Continuous");
    EXPECT_EQ(CIntegerParameter(rig.camera.GetStreamGrabberNodeMap(), "Probed").GetValue(), 1);
}

TEST_F(DefaultConfiguration, MakesA3dDeviceDeliverItsRangeAsAnImage) {
    // The last pixel format decides the outcome: Mono16 is taken if the device has it, and
    // otherwise Mono8.
    for (const char* format : {"Mono16", "Coord3D_C16"}) {
        Rig rig(FakeDevice::kGrabFeatures + "<Boolean Name='ComponentEnable'><Value>false</Value></Boolean>" +
                Enumeration("ComponentSelector", {"Intensity", "Range", "Disparity", "Confidence", "Error", "Normal"}) +
                Enumeration("PixelFormat", {"RGB8", "Mono8", format}));
        NoteWrites(rig, "ComponentSelector", "ComponentEnable");
        NoteWrites(rig, "ComponentSelector", "PixelFormat");

        rig.camera.Open();
        // The range is enabled before its format is set, and the normals are switched off. The
        // other components are not written.
        EXPECT_EQ(rig.script.Take("/"),
                  format[0] == 'M' ? "Range/1 Range/Mono16 Normal/0" : "Range/1 Range/Mono8 Normal/0");
        EXPECT_EQ(CEnumParameter(rig.camera.GetNodeMap(), "ComponentSelector").GetValue(), "Intensity");
    }
}

TEST_F(DefaultConfiguration, ThatCannotBeAppliedFailsTheOpening) {
    // This rig lacks the grab features, so the failure comes from the node map itself and not from
    // a scripted fault.
    EXPECT_THROWS_WITH(Rig(FakeDevice::kEventFeatures).camera.Open(), RuntimeException,
                       "Could not apply configuration. Kovra::GenericException caught in OnOpened method msg=");
    Rig rig;
    rig.script.Fail("stream.GetNodeMap", Fault::Standard);
    EXPECT_THROWS_WITH(rig.camera.Open(), RuntimeException, "std::exception caught in OnOpened method msg=scripted");
    // The same camera is opened again, which also shows that a failed opening does not prevent
    // another attempt.
    rig.script.Fail("stream.GetNodeMap", Fault::Unknown);
    EXPECT_THROWS_WITH(rig.camera.Open(), RuntimeException, "Unknown exception caught in OnOpened method.");
}

}  // namespace
}  // namespace Kovra::Test
