#pragma once

#include <cstddef>
#include <functional>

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

/// While it lives, this thread's operator new refuses more than \p maxSize bytes at once. The sanitizers would abort
/// the program over a size that the machine does not have.
class AllocationLimit {
public:
    explicit AllocationLimit(size_t maxSize);
    ~AllocationLimit();
    AllocationLimit(const AllocationLimit&) = delete;
    AllocationLimit& operator=(const AllocationLimit&) = delete;

private:
    size_t m_maxSizeBefore;
};

/// Runs \p action, and fails the one allocation of this thread that has the number \p ordinal, counted from 1. Returns
/// false if the action made fewer than that.
bool RunWithFailingAllocation(size_t ordinal, const std::function<void()>& action);

}  // namespace Kovra::Test
