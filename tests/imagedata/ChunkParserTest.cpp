/*
 * Tests CChunkParser, which passes calls on to a chunk adapter, remembers the attached buffer and
 * owns the adapter together with its copies. The adapter is a strict mock whose expectations must
 * be met in order, so an extra, missing or misplaced call fails the test. Part of each expected
 * sequence happens only when the parser is destroyed, after the test body.
 */
#include <optional>

#include <gmock/gmock.h>

#include <kovra/ChunkParser.h>

#include "support/Throws.h"

namespace Kovra {
namespace {

using testing::_;

class MockAdapter : public GenApi::CChunkAdapter {
public:
    // Reports the deletion as a mock call, so it can be expected and ordered like the others.
    ~MockAdapter() override { Deleted(); }
    MOCK_METHOD(void, AttachBuffer, (const void*, int64_t, GenApi::AttachStatistics_t*), (override));
    MOCK_METHOD(void, DetachBuffer, (), (override));
    MOCK_METHOD(void, UpdateBuffer, (const void*), (override));
    MOCK_METHOD(void, FindChunks, (const uint8_t*, int64_t), (override));
    MOCK_METHOD(void, Deleted, ());
};

class Parser : public CChunkParser {
public:
    explicit Parser(GenApi::CChunkAdapter* adapter) : CChunkParser(adapter) {}
    bool HasCRC() const override { return false; }
    bool CheckCRC() const override { return false; }
    // Makes the remembered buffer visible; the address is that of the attached bytes, and null
    // when there are none.
    std::pair<const void*, int64_t> Attached() const { return {&m_buffer, m_buffer.GetSize()}; }
};

void Fail() { GENICAM_THROW(RuntimeException, "adapter failed"); }

class ChunkParser : public testing::Test {
protected:
    // Stays in force for the whole test body, so all expectations set there form one sequence.
    const testing::InSequence m_inOrder;
    // Not deleted by the fixture: m_parser takes it over and deletes it when the fixture goes, so
    // every test has to expect Deleted.
    testing::StrictMock<MockAdapter>* const m_adapter = new testing::StrictMock<MockAdapter>;
    std::optional<Parser> m_parser{std::in_place, m_adapter};
    // Only the two addresses matter. The sizes of 20 and 30 are made up, which works because the
    // mock reads nothing.
    const char m_bytes[2] = {};
    const void* const m_first = &m_bytes[0];
    const void* const m_second = &m_bytes[1];
};

TEST_F(ChunkParser, ForwardsOnlyWhileABufferIsAttached) {
    GenApi::AttachStatistics_t statistics;
    EXPECT_CALL(*m_adapter, AttachBuffer(m_first, 20, &statistics));
    EXPECT_CALL(*m_adapter, UpdateBuffer(m_second));
    EXPECT_CALL(*m_adapter, DetachBuffer());
    EXPECT_CALL(*m_adapter, Deleted());

    m_parser->AttachBuffer(m_first, 20, &statistics);
    m_parser->UpdateBuffer(m_second);
    // An update swaps the address and keeps the size.
    EXPECT_EQ(m_parser->Attached(), std::pair(m_second, int64_t{20}));
    m_parser->DetachBuffer();
    // The second detach has nothing to detach and must not reach the adapter, which expects a
    // single call. The same holds for the update that throws.
    m_parser->DetachBuffer();
    EXPECT_EQ(m_parser->Attached().first, nullptr);
    EXPECT_THROWS_WITH(m_parser->UpdateBuffer(m_first), LogicalErrorException, "No buffer attached.");
}

TEST_F(ChunkParser, FailingAdapterChangesNothingAndIsStillDeleted) {
    EXPECT_CALL(*m_adapter, AttachBuffer(m_first, 20, nullptr));
    EXPECT_CALL(*m_adapter, AttachBuffer(m_second, _, _)).WillOnce(Fail);
    EXPECT_CALL(*m_adapter, UpdateBuffer(_)).WillOnce(Fail);
    // No line below detaches, so this call comes from the parser's destruction. Its exception must
    // not escape there, nor keep the adapter from being deleted.
    EXPECT_CALL(*m_adapter, DetachBuffer()).WillOnce(Fail);
    EXPECT_CALL(*m_adapter, Deleted());

    m_parser->AttachBuffer(m_first, 20);
    EXPECT_THROWS_WITH(m_parser->AttachBuffer(m_second, 30), RuntimeException, "adapter failed");
    EXPECT_THROWS_WITH(m_parser->UpdateBuffer(m_second), RuntimeException, "adapter failed");
    // Both failed calls named another buffer, yet the first one stays remembered, because the
    // state changes only once the adapter has succeeded.
    EXPECT_EQ(m_parser->Attached(), std::pair(m_first, int64_t{20}));
}

TEST_F(ChunkParser, AdapterGoesWithTheLastCopy) {
    EXPECT_CALL(*m_adapter, AttachBuffer(m_first, 20, nullptr));
    EXPECT_CALL(*m_adapter, DetachBuffer());
    EXPECT_CALL(*m_adapter, Deleted());

    Parser copy(*m_parser);
    // Destroying the original must not delete the adapter, as the copy still uses it in the next
    // line. The copy then detaches and deletes it at the end of the scope.
    m_parser.reset();
    copy.AttachBuffer(m_first, 20);
}

TEST_F(ChunkParser, NeedsAnAdapterAndIsNotSelfReliant) {
    EXPECT_CALL(*m_adapter, Deleted());
    EXPECT_THROW(Parser(nullptr), InvalidArgumentException);
    EXPECT_THROWS_WITH(m_parser->GetChunkDataNodeMap(), RuntimeException, "not a self-reliant chunk parser.");
    // The refused Destroy leaves the adapter alone, so it is still deleted just once, with the
    // fixture.
    EXPECT_THROWS_WITH(m_parser->Destroy(), RuntimeException, "not a self-reliant chunk parser.");
}

}  // namespace
}  // namespace Kovra
