#pragma once

#include <cstddef>

namespace Kovra::Test {

/// Counts what all threads, in all libraries, take from operator new after its construction.
/// A program that uses it links kovra_allocation_counter.
class AllocationCounter {
public:
    AllocationCounter();

    size_t Count() const;
    size_t Bytes() const;

private:
    size_t m_countBefore;
    size_t m_bytesBefore;
};

}  // namespace Kovra::Test
