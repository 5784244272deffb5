#pragma once

#include <cstddef>
#include <cstdint>

#include <genicam/Export.h>

namespace Kovra {

/// A handle to a block of bytes that its copies share; the last of them frees it. Copies may live in different
/// threads, but neither one handle nor the bytes are guarded. Only the constructor that takes a size allocates.
class KOVRA_API CSharedByteBuffer {
public:
    /// A handle without a block.
    CSharedByteBuffer() noexcept = default;

    /// A new block of zeros. A size of 0 gives an empty block, not a null handle.
    explicit CSharedByteBuffer(size_t size);

    CSharedByteBuffer(const CSharedByteBuffer& other) noexcept;
    CSharedByteBuffer& operator=(const CSharedByteBuffer& other) noexcept;
    ~CSharedByteBuffer();

    /// Lets go of the block.
    void Release() noexcept;

    /// The first byte; null without a block, and for an empty one.
    uint8_t* GetBuffer() noexcept;
    const uint8_t* GetBuffer() const noexcept;

    /// The number of bytes; 0 without a block.
    size_t GetSize() const noexcept;

    /// Whether the handle lacks, or has, a block.
    bool IsNull() const noexcept { return m_block == nullptr; }
    explicit operator bool() const noexcept { return m_block != nullptr; }

private:
    struct Block;
    Block* m_block = nullptr;
};

}  // namespace Kovra
