/*
 * Shares one block of bytes among handles by counting them: copying a handle adds to the count,
 * and the last one to let go deletes the block. Nothing is copied on write, so a change through
 * one handle shows in the others. Only the count is atomic; threads that use the bytes at once
 * need their own locking. A handle with a null block has size 0 and a null buffer.
 */
#include <atomic>
#include <utility>
#include <vector>

#include <kovra/SharedByteBuffer.h>

namespace Kovra {

static_assert(sizeof(CSharedByteBuffer) == sizeof(void*));

// The count lies in the block, and not in a std::shared_ptr, to keep a handle one pointer wide.
struct CSharedByteBuffer::Block {
    std::vector<uint8_t> bytes;
    std::atomic<size_t> handleCount = 1;
};

CSharedByteBuffer::CSharedByteBuffer(size_t size) : m_block(new Block{std::vector<uint8_t>(size)}) {}

CSharedByteBuffer::CSharedByteBuffer(const CSharedByteBuffer& other) noexcept : m_block(other.m_block) {
    if (m_block != nullptr) {
        // Relaxed order is enough, as the other handle keeps the block alive meanwhile.
        m_block->handleCount.fetch_add(1, std::memory_order_relaxed);
    }
}

CSharedByteBuffer& CSharedByteBuffer::operator=(const CSharedByteBuffer& other) noexcept {
    if (this != &other) {
        // After the swap the copy holds the old block and releases it on leaving the scope.
        CSharedByteBuffer copy(other);
        std::swap(m_block, copy.m_block);
    }
    return *this;
}

CSharedByteBuffer::~CSharedByteBuffer() { Release(); }

void CSharedByteBuffer::Release() noexcept {
    Block* block = std::exchange(m_block, nullptr);
    // fetch_sub returns the count before the subtraction, so 1 means the last handle.
    // Acquire-release order lets the deleting thread see what the others did before they let go.
    if (block != nullptr && block->handleCount.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        delete block;
    }
}

uint8_t* CSharedByteBuffer::GetBuffer() noexcept { return GetSize() > 0 ? m_block->bytes.data() : nullptr; }

const uint8_t* CSharedByteBuffer::GetBuffer() const noexcept { return GetSize() > 0 ? m_block->bytes.data() : nullptr; }

size_t CSharedByteBuffer::GetSize() const noexcept { return m_block != nullptr ? m_block->bytes.size() : 0; }

}  // namespace Kovra
