#include "genicam/Arena.h"

#include <algorithm>
#include <memory>
#include <new>
#include <utility>

namespace GenApi {

Arena::~Arena() {
    while (m_last != nullptr) {
        ::operator delete(std::exchange(m_last, m_last->previous));
    }
}

void Arena::Reserve(size_t bytes) {
    if (bytes > m_freeBytes) {
        AddBlock(bytes);
        // A little more than was foreseen should not take a block twice the size.
        m_nextSize = std::max<size_t>(m_freeBytes / 4, kFirstSize);
    }
}

void* Arena::do_allocate(size_t bytes, size_t alignment) {
    void* at = m_free;
    if (std::align(alignment, bytes, at, m_freeBytes) == nullptr) {
        AddBlock(bytes + alignment);
        at = m_free;
        std::align(alignment, bytes, at, m_freeBytes);
    }
    m_free = static_cast<std::byte*>(at) + bytes;
    m_freeBytes -= bytes;
    return at;
}

void Arena::AddBlock(size_t bytes) {
    const size_t size = std::max(bytes, m_nextSize) + sizeof(Block);
    auto* const block = static_cast<Block*>(::operator new(size));
    block->previous = m_last;
    m_last = block;
    m_free = reinterpret_cast<std::byte*>(block + 1);
    m_freeBytes = size - sizeof(Block);
    m_nextSize = 2 * size;  // so that the count of blocks grows with the logarithm of the total
}

}  // namespace GenApi
