/*
 * Checks how a node's access mode follows from its conditions, its value source and the port, and
 * that reads and writes obey it. The tests write a description as text, load it through
 * DeviceNodes and look at the node N, which refers to other nodes of the same description. Port
 * access and memory are set directly on the fixture, so a test can change what the device allows
 * or holds without going through a node.
 */
#include "Fixtures.h"

namespace Kovra::Test {
namespace {

TEST(Access, FollowsConditionsSourcesAndThePort) {
    // No has no Value and counts as false, just as Zero does. Blind may be evaluated only if
    // Hidden can be read, and Hidden is write-only, so a node that takes its value from Blind ends
    // up NA.
    const std::string others = Reg("IntReg", "Register", 4) + R"(
        <Integer Name="No"/>
        <Boolean Name="Yes"><Value>true</Value></Boolean>
        <Integer Name="Hidden"><ImposedAccessMode>WO</ImposedAccessMode><Value>1</Value></Integer>
        <IntSwissKnife Name="Formula"><Formula>1</Formula></IntSwissKnife>
        <Integer Name="Three"><Value>3</Value></Integer>
        <Float Name="Half"><Value>0.5</Value></Float>
        <Float Name="Zero"><Value>0</Value></Float>
        <IntSwissKnife Name="Blind"><pVariable Name="H">Hidden</pVariable><Formula>H</Formula></IntSwissKnife>
        <IntReg Name="Short"><Address>0</Address><Length>1</Length><AccessMode>R</AccessMode><pPort>Device</pPort></IntReg>
        <IntReg Name="ShortW"><Address>0</Address><Length>1</Length><AccessMode>W</AccessMode><pPort>Device</pPort></IntReg>)";
    // A condition that cannot be read counts against the node: Hidden as pIsAvailable gives NA,
    // and as pIsLocked gives RO. Half locks as well, so 0.5 must not be cut to 0 before the test.
    // Modes combine to what both sides allow: an imposed WO over a port that is RO leaves neither
    // reading nor writing, hence NA.
    const struct {
        std::string body;
        EAccessMode port, expected;
    } cases[] = {
        {"<pIsImplemented>Yes</pIsImplemented><pIsAvailable>Yes</pIsAvailable><pIsLocked>No</pIsLocked>", RW, RW},
        {"<pIsImplemented>No</pIsImplemented><pIsAvailable>No</pIsAvailable>", RW, NI},
        {"<pIsAvailable>No</pIsAvailable>", RW, NA},
        {"<pIsAvailable>Hidden</pIsAvailable>", RW, NA},
        {"<pIsLocked>Yes</pIsLocked>", RW, RO},
        {"<pIsLocked>Hidden</pIsLocked>", RW, RO},
        {"<pIsLocked>Half</pIsLocked>", RW, RO},
        {"<pIsAvailable>Zero</pIsAvailable>", RW, NA},
        {"<pIsLocked>Yes</pIsLocked><pValue>Hidden</pValue>", RW, NA},
        {"<ImposedAccessMode>RO</ImposedAccessMode>", RW, RO},
        {"<ImposedAccessMode>RW</ImposedAccessMode><pValue>Formula</pValue>", RW, RO},
        {"<pValue>Blind</pValue>", RW, NA},
        {"<pValue>Register</pValue>", RW, RW},
        {"<pValue>Register</pValue>", WO, WO},
        {"<pValue>Register</pValue><pIsAvailable>No</pIsAvailable>", NI, NI},
        {"<pValue>Register</pValue><ImposedAccessMode>WO</ImposedAccessMode>", RO, NA},
        // One letter for RO and WO, as some descriptions in the field have it.
        {"<pValue>Short</pValue>", RW, RO},
        {"<pValue>ShortW</pValue>", RW, WO},
        // An index picks the value, and with it the access mode.
        {"<pIndex>Three</pIndex><pValueIndexed Index='3'>Short</pValueIndexed><ValueDefault>0</ValueDefault>", RW, RO},
        {"<pIndex>Three</pIndex><ValueIndexed Index='1'>5</ValueIndexed><pValueDefault>ShortW</pValueDefault>", RW, WO},
        {"<pIndex>Three</pIndex><pValueIndexed Index='3'>Register</pValueIndexed><ValueDefault>0</ValueDefault>", NA,
         NA},
        {"<pIndex>Three</pIndex><pValueIndexed Index='2'>Short</pValueIndexed><ValueDefault>0</ValueDefault>", RW, RW},
        {"<pIndex>Hidden</pIndex><pValueIndexed Index='1'>Short</pValueIndexed><ValueDefault>0</ValueDefault>", RW, NA},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.body);
        DeviceNodes nodes(others + "<Integer Name='N'>" + row.body + "</Integer>");
        nodes.port.access = row.port;
        EXPECT_EQ(nodes.Node("N").GetAccessMode(), row.expected);
    }
}

TEST(Access, EveryKindRefusesReadsAndVerifiedWrites) {
    const std::string condition = "<pIsAvailable>Available</pIsAvailable>";
    const auto plain = [&](const std::string& kind, const std::string& body = "") {
        return "<" + kind + " Name='N'>" + condition + body + "</" + kind + ">";
    };
    const struct {
        std::string xml;
        const char* value;
    } cases[] = {
        {plain("Integer"), "1"},
        {plain("Float"), "1.5"},
        {plain("Boolean"), "1"},
        {plain("Command"), "1"},
        {plain("String"), "text"},
        {plain("Enumeration", "<EnumEntry Name='On'><Value>1</Value></EnumEntry>"), "On"},
        {Reg("Register", "N", 1, condition), "0x01"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.xml);
        // Available has no Value, so N starts out unavailable.
        const DeviceNodes nodes("<Integer Name='Available'/>" + row.xml);
        IValue& value = nodes.Value("N");
        EXPECT_THROWS_WITH(value.ToString(), AccessException, "'N' is not readable");
        EXPECT_THROWS_WITH(value.FromString(row.value), AccessException, "'N' is not writable");
        // Without verification the write passes although N is still unavailable. Once Available is
        // 1, reading the same text back proves that the value was stored.
        value.FromString(row.value, false);
        nodes.Integer("Available") = 1;
        EXPECT_EQ(value.ToString(), row.value);
    }
}

TEST(Access, RegistersNeedAConnectedPort) {
    // Connect answers false for an unknown name, for a node that is no port, and for a port with a
    // ChunkID.
    const DeviceNodes nodes(Reg("IntReg", "N", 4) + "<Port Name='Chunk'><ChunkID>1</ChunkID></Port>");
    MemoryPort other;
    for (const char* name : {"Missing", "N", "Chunk"}) {
        EXPECT_FALSE(nodes.map->Connect(&other, name)) << name;
    }
    // A port node connected to itself would forward its transfers to itself without end.
    EXPECT_THROW(nodes.map->Connect(&nodes.As<IPort>("Device"), "Device"), InvalidArgumentException);

    nodes.Integer("N") = 5;
    EXPECT_TRUE(nodes.map->Connect(nullptr, "Device"));
    EXPECT_EQ(nodes.Node("N").GetAccessMode(), NA);
    // Skipping verification does not help here, since there is no port to take the bytes.
    EXPECT_THROWS_WITH(nodes.Integer("N").SetValue(1, false), AccessException, "not connected");

    // N last held 5, so reading 9 shows that the new connection also discards the cached value.
    other.memory[0] = 9;
    nodes.map->Connect(&other, "Device");
    EXPECT_EQ(nodes.Integer("N")(), 9);
}

}  // namespace
}  // namespace Kovra::Test
