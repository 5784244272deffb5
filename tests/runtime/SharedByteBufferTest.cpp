/*
 * Tests the buffer as a counted handle: null against empty, sharing between copies, and release
 * from two threads.
 */
#include <algorithm>
#include <thread>

#include <gtest/gtest.h>

#include <kovra/SharedByteBuffer.h>

#include "support/AllocationCounter.h"

namespace Kovra::Test {
namespace {

TEST(SharedByteBuffer, AnEmptyBlockIsNotANullHandle) {
    const CSharedByteBuffer none;
    const CSharedByteBuffer empty(0);
    EXPECT_TRUE(none.IsNull() && !none);
    EXPECT_TRUE(!empty.IsNull() && empty);
    // Both give size 0 and a null address, so only IsNull or the conversion to bool tells them
    // apart.
    for (const CSharedByteBuffer& buffer : {none, empty}) {
        EXPECT_EQ(buffer.GetSize(), 0U);
        EXPECT_EQ(buffer.GetBuffer(), nullptr);
    }
}

TEST(SharedByteBuffer, CopiesShareTheBytesWithoutAllocating) {
    CSharedByteBuffer first(100);
    EXPECT_EQ(std::count(first.GetBuffer(), first.GetBuffer() + first.GetSize(), 0), 100);

    const AllocationCounter allocations;
    CSharedByteBuffer second;
    second = CSharedByteBuffer(first);
    first.GetBuffer()[99] = 7;
    first.Release();
    // Assigns the buffer to itself while it is the sole owner; letting go before taking hold would
    // free the block.
    second = *&second;
    EXPECT_EQ(allocations.Count(), 0U);
    EXPECT_TRUE(first.IsNull());
    EXPECT_EQ(second.GetBuffer()[99], 7);

    second = first;
    EXPECT_TRUE(second.IsNull());
}

TEST(SharedByteBuffer, TheLastThreadToLetGoFreesTheBlock) {
    for (int round = 0; round < 100; ++round) {
        CSharedByteBuffer buffer(2);
        // The threads write different bytes, so they compete only in giving up their handles.
        const std::jthread other([copy = buffer]() mutable { copy.GetBuffer()[0] = 1; });
        buffer.GetBuffer()[1] = 1;
        buffer.Release();
    }
}

}  // namespace
}  // namespace Kovra::Test
