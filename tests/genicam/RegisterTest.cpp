/*
 * Runs register nodes against the port of DeviceNodes, whose byte memory, read and write counters,
 * access mode and afterWrite hook stand for a device. Values go in through the nodes and are
 * checked in memory, or memory is changed behind the nodes to see whether a cached value or the
 * device answers. The tests cover byte layout, refusal of values that do not fit, caching and its
 * invalidation, computed addresses and lengths, transfers of no bytes, registers without a port,
 * and commands.
 */
#include <array>
#include <functional>

#include "Fixtures.h"

namespace Kovra::Test {
namespace {

TEST(Register, ValuesHaveTheDescribedBytes) {
    const std::string big = "<Endianess>BigEndian</Endianess>";
    const std::string sign = "<Sign>Signed</Sign>";
    // The number of bytes in a row is also the length of its register. Without a Sign, FE FF is
    // 0xFFFE = 65534; with it, the same bytes are -2. In big-endian order 80 00 01 is 0x800001 =
    // 8388609, less 2^24 gives -8388607. A text shorter than its register is filled up with zeros,
    // and one that fills it has no terminator.
    const struct {
        std::string kind, more;
        const char* value;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"IntReg", "", "65534", {0xFE, 0xFF}},
        {"IntReg", sign, "-2", {0xFE, 0xFF}},
        {"IntReg", big + sign, "-8388607", {0x80, 0, 1}},
        {"IntReg", big, "72057594037927938", {1, 0, 0, 0, 0, 0, 0, 2}},
        {"IntReg", sign, "-9223372036854775808", {0, 0, 0, 0, 0, 0, 0, 0x80}},
        {"FloatReg", "", "1.5", {0, 0, 0xC0, 0x3F}},
        {"FloatReg", big, "-2", {0xC0, 0, 0, 0, 0, 0, 0, 0}},
        {"StringReg", "", "ab", {'a', 'b', 0, 0}},
        {"StringReg", "", "full", {'f', 'u', 'l', 'l'}},
        {"Register", "", "0x01AB", {0x01, 0xAB}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.value);
        DeviceNodes nodes(Reg(row.kind, "N", static_cast<int>(row.bytes.size()), row.more));
        // The filler makes a write past the end of the register visible, since each byte after it
        // must still be 0x55.
        nodes.port.memory.assign(64, 0x55);
        nodes.Value("N").FromString(row.value);

        std::vector<uint8_t> expected = row.bytes;
        expected.resize(64, 0x55);
        EXPECT_EQ(nodes.port.memory, expected);
        // The second argument passes over the cache, so the text is decoded from the port's bytes
        // and not from the value just written.
        EXPECT_EQ(nodes.Value("N").ToString(false, true), row.value);
    }
}

TEST(Register, NeverCutsAValueToFit) {
    DeviceNodes nodes(Reg("IntReg", "Byte", 1, "<Sign>Signed</Sign>") + Reg("FloatReg", "Single", 4) +
                      Reg("StringReg", "Text", 2) + Reg("Register", "Raw", 2) +
                      "<String Name='Name'><pValue>Text</pValue></String>");
    // Each value is just too large: a signed byte ends at -128 and 127, a 4-byte float near
    // 3.4e38, and the text and the raw bytes have three bytes for two. Name has no storage of its
    // own, so its limit has to come from Text.
    const std::pair<const char*, const char*> cases[] = {
        {"Byte", "128"}, {"Byte", "-129"}, {"Single", "1e39"}, {"Name", "abc"}, {"Raw", "010203"}};
    for (const auto& row : cases) {
        // Verification is switched off here, yet the write must still throw, because the value has
        // no form in the register.
        EXPECT_THROW(nodes.Value(row.first).FromString(row.second, false), OutOfRangeException) << row.second;
    }
    // A refused value must not reach the port even in part.
    EXPECT_THAT(nodes.port.memory, testing::Each(0));
    EXPECT_EQ(nodes.Integer("Byte").GetMin(), -128);
    EXPECT_EQ(nodes.As<IString>("Name").GetMaxLength(), 2);
}

TEST(Register, CachesAsDeclared) {
    // Number of port reads for one write followed by two reads: WriteThrough keeps the written
    // value, WriteAround fills the cache on the first read, and NoCache asks the port both times.
    const struct {
        std::string caching;
        int reads;
    } cases[] = {{"WriteThrough", 0}, {"WriteAround", 1}, {"NoCache", 2}};
    for (const auto& row : cases) {
        SCOPED_TRACE(row.caching);
        const DeviceNodes nodes(Reg("IntReg", "R", 4, "<Cachable>" + row.caching + "</Cachable>") +
                                "<Integer Name='N'><pValue>R</pValue></Integer>");
        IInteger& value = nodes.Integer("N");
        value = 3;
        // Asked before the first read, so only a write that filled the cache can make it valid.
        EXPECT_EQ(value.IsValueCacheValid(), row.reads == 0);
        EXPECT_EQ(value() + value(), 6);
        EXPECT_EQ(nodes.port.reads, row.reads);
        // Ignoring the cache costs exactly one more read, whatever the caching mode.
        value.GetValue(false, true);
        EXPECT_EQ(nodes.port.reads, row.reads + 1);
    }
}

// Cause reaches N only through Middle and R. Middle and R also name each other as invalidators, so
// following the links has to end despite the circle.
TEST(Register, EveryAnnouncedChangeDropsTheCache) {
    DeviceNodes nodes(Reg("IntReg", "R", 1, "<pInvalidator>Middle</pInvalidator>") + R"(
        <Integer Name="N"><pValue>R</pValue><pInvalidator>Reset</pInvalidator></Integer>
        <Command Name="Reset"/>
        <Integer Name="Middle"><pInvalidator>Cause</pInvalidator><pInvalidator>R</pInvalidator></Integer>
        <Integer Name="Cause"/>
        <Integer Name="Selector"><pSelected>N</pSelected></Integer>
        <Integer Name="Unrelated"/>)");
    // Four ways to announce a change: an indirect invalidator, a selector of N, an executed
    // command, and a write through the port node. That write goes to address 8, outside R, and
    // still has to drop the cache.
    const std::function<void()> changes[] = {
        [&] { nodes.Integer("Cause") = 1; },
        [&] { nodes.Integer("Selector") = 1; },
        [&] { nodes.As<ICommand>("Reset").Execute(); },
        [&] { nodes.As<IPort>("Device").Write("x", 8, 1); },
    };
    for (const auto& change : changes) {
        const int64_t before = nodes.Integer("N")();
        // Changes the device behind the nodes. N must keep its old value, even after a write to an
        // unrelated node, until the change is announced.
        ++nodes.port.memory[0];
        nodes.Integer("Unrelated") = 1;
        EXPECT_EQ(nodes.Integer("N")(), before);
        change();
        EXPECT_EQ(nodes.Integer("N")(), before + 1);
    }
}

TEST(Register, DoesNotCacheAWriteThatThePortCorrectedOrFailed) {
    DeviceNodes nodes(Reg("IntReg", "N", 1, "<pInvalidator>Corrected</pInvalidator>") + "<Integer Name='Corrected'/>");
    // Runs inside the write, after the bytes are stored. The device turns 99 into 10 and announces
    // it through Corrected, so caching 99 once the write returns would bring back a value that the
    // invalidation had just dropped.
    nodes.port.afterWrite = [&] {
        nodes.port.memory[0] = 10;
        nodes.Integer("Corrected") = 1;
    };
    nodes.Integer("N") = 99;
    EXPECT_EQ(nodes.Integer("N")(), 10);

    // The bytes are already stored when this throws. The caller sees a failure while the device
    // holds 20, so neither the old 10 may stay cached nor the write count as undone.
    nodes.port.afterWrite = [] { GENICAM_THROW(TimeoutException, "no answer"); };
    EXPECT_THROWS_WITH(nodes.Integer("N") = 20, TimeoutException, "no answer");
    EXPECT_EQ(nodes.Integer("N")(), 20);
}

// The address is the sum of the fixed 8 and the value of Index, and the length is the value of
// Size.
TEST(Register, AddressAndLengthFollowOtherNodes) {
    DeviceNodes nodes(R"(
        <Register Name="Table"><Address>8</Address><pAddress>Index</pAddress><pLength>Size</pLength>
            <AccessMode>RW</AccessMode><pPort>Device</pPort></Register>
        <Integer Name="Size"><Value>3</Value></Integer>)" +
                      Reg("IntReg", "Index", 1, "<Cachable>NoCache</Cachable>"));
    auto& table = nodes.As<IRegister>("Table");
    std::array<uint8_t, 3> bytes{1, 2, 3};
    table.Set(bytes.data(), 3);
    // A shorter write starts at the same address and leaves the rest: 01 02 03 becomes 03 02 03.
    table.Set(&bytes[2], 1);
    EXPECT_EQ(table.ToString(), "0x030203");
    EXPECT_FALSE(table.IsValueCacheValid());

    // Index is not cached, so changing its byte moves the table from 8 to 9 at once. Two bytes
    // from there are 2 and 3, and the third element of the array keeps its 3.
    nodes.port.memory[0] = 1;
    EXPECT_EQ(table.GetAddress(), 9);
    table.Get(bytes.data(), 2);
    EXPECT_THAT(bytes, ElementsAre(2, 3, 3));
    EXPECT_THROW(table.Get(bytes.data(), -1), OutOfRangeException);
    EXPECT_THROW(table.Get(nullptr, 1), InvalidArgumentException);

    // A length of 2^40 must be refused with an error that names the node.
    nodes.Integer("Size") = int64_t{1} << 40;
    EXPECT_THROWS_WITH(table.ToString(), RuntimeException, "'Table' cannot have a length");
}

TEST(Register, NeverCallsThePortForNoBytes) {
    DeviceNodes nodes(Reg("Register", "Raw", 2) + Reg("Register", "Empty", 0) + Reg("StringReg", "NoText", 0) + R"(
        <Register Name="Sized"><Address>8</Address><pLength>Size</pLength>
            <AccessMode>RW</AccessMode><pPort>Device</pPort></Register>
        <Integer Name="Size"><Value>0</Value></Integer>)");
    // Null pointers are accepted here because the length is 0. Reads pass over the cache, so a
    // cached value cannot hide a port call. Empty text for the two-byte Raw writes nothing, unlike
    // a short text in a StringReg, which is padded.
    const std::pair<const char*, std::function<void()>> paths[] = {
        {"no text", [&] { nodes.Value("Raw").FromString(""); }},
        {"a prefix alone", [&] { nodes.Value("Raw").FromString("0x"); }},
        {"setting nothing", [&] { nodes.As<IRegister>("Raw").Set(nullptr, 0); }},
        {"getting nothing", [&] { nodes.As<IRegister>("Raw").Get(nullptr, 0); }},
        {"reading an empty register", [&] { EXPECT_EQ(nodes.Value("Empty").ToString(false, true), "0x"); }},
        {"writing an empty register", [&] { nodes.Value("Empty").FromString("0x"); }},
        {"reading an empty text", [&] { EXPECT_EQ(nodes.As<IString>("NoText").GetValue(false, true), ""); }},
        {"writing an empty text", [&] { nodes.As<IString>("NoText").SetValue(""); }},
        {"a length of 0 from a node", [&] { EXPECT_EQ(nodes.Value("Sized").ToString(false, true), "0x"); }},
        {"reading the port node", [&] { nodes.As<IPort>("Device").Read(nullptr, 0, 0); }},
        {"writing the port node", [&] { nodes.As<IPort>("Device").Write(nullptr, 0, 0); }},
    };
    for (const auto& [name, path] : paths) {
        SCOPED_TRACE(name);
        EXPECT_NO_THROW(path());
    }
    // Counted over all paths together, so a single transfer in one of them fails the test.
    EXPECT_EQ(nodes.port.reads + nodes.port.writes, 0);
}

TEST(Register, ThatNamesNoPortIsNotImplementedAndFailsToBeRead) {
    const Nodes nodes(R"(
        <IntReg Name="N"><Address>0</Address><Length>4</Length><AccessMode>RW</AccessMode></IntReg>
        <Integer Name="Through"><pValue>N</pValue></Integer>
        <IntSwissKnife Name="Formula"><pVariable Name="X">N</pVariable><Formula>X + 1</Formula></IntSwissKnife>
        <Integer Name="Copied"><pValueCopy>N</pValueCopy></Integer>)");
    // A plain pValue passes NI on, while a formula with an NI variable is itself NA.
    EXPECT_EQ(nodes.Node("N").GetAccessMode(), NI);
    EXPECT_EQ(nodes.Node("Through").GetAccessMode(), NI);
    EXPECT_EQ(nodes.Node("Formula").GetAccessMode(), NA);
    EXPECT_THROWS_WITH(nodes.Integer("N")(), AccessException, "'N' is not readable");
    // The error has to name the target N, not only the node that was written.
    EXPECT_THROWS_WITH(nodes.Integer("Copied") = 1, AccessException, "into node 'N', which is not writable");
}

TEST(Command, IsDoneWhenTheDeviceHasTakenTheValueBack) {
    DeviceNodes nodes(Reg("IntReg", "R", 1) +
                      "<Command Name='Start'><pValue>R</pValue><CommandValue>7</CommandValue></Command>");
    auto& start = nodes.As<ICommand>("Start");
    start();
    EXPECT_EQ(nodes.port.memory[0], 7);
    // The command value 7 can still be read back, so the command counts as running until the
    // device changes it. IsDone has to see the device's byte, as nothing announces that change.
    EXPECT_FALSE(start.IsDone());
    nodes.port.memory[0] = 0;
    EXPECT_TRUE(start.IsDone());

    // A write-only register cannot be read back, so the command counts as done although memory
    // holds 7 again.
    nodes.port.access = WO;
    start.Execute();
    EXPECT_TRUE(start.IsDone());
}

}  // namespace
}  // namespace Kovra::Test
