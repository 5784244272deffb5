#pragma once

#include <cstddef>
#include <memory_resource>

namespace GenApi {

/// Hands out memory that is all given back at once, when the arena ends. Unlike a monotonic buffer it can be told
/// how much is coming, so that a description of known size is loaded into one block: a row of ever larger blocks,
/// each given back at the end, would have the allocator return them to the system and fault them in on the next load.
class Arena final : public std::pmr::memory_resource {
public:
    Arena() = default;
    ~Arena() override;
    Arena(const Arena&) = delete;
    Arena& operator=(const Arena&) = delete;

    /// Makes the next block hold at least \p bytes more.
    void Reserve(size_t bytes);

private:
    struct Block {
        Block* previous;
    };

    void* do_allocate(size_t bytes, size_t alignment) override;
    void do_deallocate(void* /*at*/, size_t /*bytes*/, size_t /*alignment*/) override {}
    bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override { return this == &other; }
    void AddBlock(size_t bytes);

    Block* m_last = nullptr;
    std::byte* m_free = nullptr;  // in the last block
    size_t m_freeBytes = 0;
    static constexpr size_t kFirstSize = 4096;

    size_t m_nextSize = kFirstSize;
};

}  // namespace GenApi
