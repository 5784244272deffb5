#pragma once

#include <cstddef>
#include <memory_resource>

namespace GenApi {

/// Hands out memory that is all given back at once, when the arena ends. Its blocks grow with what it has handed out,
/// so that a map's memory follows its nodes and the count of blocks grows with the logarithm of the total.
class Arena final : public std::pmr::memory_resource {
public:
    Arena() = default;
    ~Arena() override;
    Arena(const Arena&) = delete;
    Arena& operator=(const Arena&) = delete;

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
