#pragma once

#include <cstddef>
#include <sys/mman.h>

namespace Kovra::Test {

/// Zero bytes that take no memory until they are read.
class UntouchedBytes {
public:
    explicit UntouchedBytes(size_t size)
        : m_size(size), m_bytes(mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0)) {}
    ~UntouchedBytes() { munmap(m_bytes, m_size); }
    UntouchedBytes(const UntouchedBytes&) = delete;
    UntouchedBytes& operator=(const UntouchedBytes&) = delete;

    const void* Data() const { return m_bytes; }
    size_t Size() const { return m_size; }

private:
    size_t m_size;
    void* m_bytes;
};

}  // namespace Kovra::Test
