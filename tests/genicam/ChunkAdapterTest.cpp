/*
 * Checks that registers behind a port with a ChunkID read their data from the buffer attached to a
 * chunk adapter, and are not available without it. Adapter splits a small test format into chunks
 * and binds each by its identifier; the fixture joins it to a map with two such ports. The tests
 * attach, update and detach buffers, let each step fail or overlap with a second adapter, and end
 * adapter and map in either order.
 */
#include <array>
#include <optional>

#include "Fixtures.h"
#include "support/AllocationCounter.h"

namespace Kovra::Test {
namespace {

/// A chunk is one byte of identifier, one of length, and its data.
class Adapter : public CChunkAdapter {
public:
    explicit Adapter(INodeMap* map) : CChunkAdapter(map) {}

private:
    void FindChunks(const uint8_t* buffer, int64_t length) override {
        // A header takes two bytes, so the loop ends when fewer are left. In m_full the chunks
        // start at 0, 2 and 7, and their data at 2, 4 and 9. A length that runs past the buffer is
        // passed on as it is, and the attach is expected to fail.
        for (int64_t at = 0; at + 2 <= length; at += 2 + buffer[at + 1]) {
            BindChunk(buffer[at], at + 2, buffer[at + 1]);
        }
    }
};

class ChunkAdapter : public testing::Test {
protected:
    void Attach(const std::vector<uint8_t>& buffer) {
        m_adapter->AttachBuffer(buffer.data(), std::ssize(buffer), &m_statistics);
    }

    // Has to come before m_width and m_adapter, which are initialized from it.
    Nodes m_nodes{R"(
        <Port Name="SizePort"><ChunkID>A1</ChunkID></Port>
        <Port Name="CountPort"><ChunkID>0xB2</ChunkID></Port>
        <IntReg Name="Width"><Address>1</Address><Length>2</Length><AccessMode>RW</AccessMode><pPort>SizePort</pPort></IntReg>
        <IntReg Name="Count"><Length>1</Length><pPort>CountPort</pPort></IntReg>
        <IntSwissKnife Name="Both">
            <pVariable Name="W">Width</pVariable><pVariable Name="C">Count</pVariable><Formula>W + C</Formula>
        </IntSwissKnife>)"};
    IInteger& m_width = m_nodes.Integer("Width");
    std::optional<Adapter> m_adapter{m_nodes.map.get()};
    AttachStatistics_t m_statistics;
    // Width lies at address 1 of chunk 0xA1: the bytes 0x00 0x01, low one first, make 256. With
    // Count = 5, Both is 261. No port asks for 0x77, so two of the three chunks are attached.
    const std::vector<uint8_t> m_full{0x77, 0, 0xA1, 3, 9, 0x00, 0x01, 0xB2, 1, 5};
};

TEST_F(ChunkAdapter, NodesShowTheAttachedBufferAndNoOther) {
    EXPECT_EQ(m_width.GetAccessMode(), NA);
    EXPECT_THROW(m_adapter->UpdateBuffer(m_full.data()), LogicalErrorException);

    Attach(m_full);
    EXPECT_EQ(m_width.GetAccessMode(), RO);
    EXPECT_EQ(m_nodes.Integer("Both")(), 261);
    EXPECT_THAT((std::array{m_statistics.NumChunkPorts, m_statistics.NumChunks, m_statistics.NumAttachedChunks}),
                ElementsAre(2, 3, 2));
    EXPECT_THROW(m_width.SetValue(1, false), AccessException);

    std::vector<uint8_t> next = m_full;
    // Byte 5 is the low byte of Width, which now reads 0x0104 = 260.
    next[5] = 4;
    m_adapter->UpdateBuffer(next.data());
    EXPECT_EQ(m_width(), 260);

    const std::vector<uint8_t> countOnly{0xB2, 1, 6};
    Attach(countOnly);
    EXPECT_EQ(m_nodes.Integer("Count")(), 6);
    EXPECT_THROW(m_width(), AccessException);

    m_adapter->DetachBuffer();
    EXPECT_THROW(m_nodes.Integer("Count")(), AccessException);
}

TEST_F(ChunkAdapter, NothingIsReadOutsideAChunk) {
    const std::vector<uint8_t> shortChunk{0xA1, 2, 0, 0, 0xB2, 1, 5};
    Attach(shortChunk);
    // Width needs bytes 1 and 2 of a chunk that has only 0 and 1. Byte 2 would still lie in the
    // buffer, but in the next chunk's header.
    EXPECT_THROWS_WITH(m_width(), OutOfRangeException, "'SizePort'");
    uint8_t byte = 0;
    // One address before the chunk, one just past its end, and one where adding the length would
    // overflow.
    for (const int64_t address : {int64_t{-1}, int64_t{2}, std::numeric_limits<int64_t>::max()}) {
        EXPECT_THROW(m_nodes.As<IPort>("SizePort").Read(&byte, address, 1), OutOfRangeException) << address;
    }

    // Chunk 0xB2 is complete and comes first, yet the failure of 0xA1 undoes the whole attach.
    EXPECT_THROWS_WITH(Attach({0xB2, 1, 5, 0xA1, 3, 0, 0}), OutOfRangeException, "Chunk 0xA1");
    EXPECT_EQ(m_nodes.Node("Count").GetAccessMode(), NA);
}

TEST_F(ChunkAdapter, AnUpdateKeepsToItsOwnLayoutAfterAnotherAdapterHasAttached) {
    const std::vector<uint8_t> countOnly{0xB2, 1, 6};
    Attach(countOnly);
    Adapter other(m_nodes.map.get());
    other.AttachBuffer(m_full.data(), std::ssize(m_full));

    // By the layout of m_full, Count would be sought at offset 9 of a buffer of three bytes.
    m_adapter->UpdateBuffer(countOnly.data());
    EXPECT_EQ(m_nodes.Integer("Count")(), 6);
    EXPECT_EQ(m_width.GetAccessMode(), NA);
}

TEST_F(ChunkAdapter, AnAttachThatACallbackFailsLeavesNothingAttached) {
    for (const ECallbackType type : {CallbackType_InsideLock, CallbackType_OutsideLock}) {
        int calls = 0;
        const CallbackHandle handle = Register(
            m_nodes.Node("Width"), [&](INode*) { throw std::runtime_error(std::to_string(++calls)); }, type);
        // The message is the number of the call, so "1" shows that the exception of the first call
        // gets out and not that of a later one.
        EXPECT_THROWS_WITH(Attach(m_full), std::runtime_error, "1");
        EXPECT_EQ(m_width.GetAccessMode(), NA);
        // The callback refers to calls, which ends with this pass of the loop.
        m_nodes.Node("Width").DeregisterCallback(handle);
    }
}

TEST_F(ChunkAdapter, AttachAndDetachFireOnceEachAndAllocateNothing) {
    int calls = 0;
    Register(
        m_nodes.Node("Both"), [&](INode*) { ++calls; }, CallbackType_OutsideLock);
    // Starts after Register, so that what registering allocates is not counted.
    const AllocationCounter allocations;
    Attach(m_full);
    m_width();
    m_adapter->DetachBuffer();
    m_adapter->DetachBuffer();
    EXPECT_EQ(allocations.Count(), 0U);
    // Both hangs on two chunks, but hears one call for the attach, one for the first detach and
    // none for the second.
    EXPECT_EQ(calls, 2);
}

TEST_F(ChunkAdapter, AdapterAndMapMayEndInEitherOrder) {
    Attach(m_full);
    // emplace destroys the old adapter before it builds the new one, and that end alone must take
    // the data away from the nodes.
    m_adapter.emplace(m_nodes.map.get());
    EXPECT_EQ(m_width.GetAccessMode(), NA);

    Attach(m_full);
    Register(m_nodes.Node("Width"), [](INode*) { ADD_FAILURE() << "called after its map has ended"; });
    m_nodes.map.reset();
    m_adapter->DetachBuffer();
}

}  // namespace
}  // namespace Kovra::Test
