/*
 * Puts malloc and free behind the program's operator new and delete, adding to process-wide totals
 * on the way. AllocationCounter notes the totals when it is built and later reports the
 * difference. AllocationLimit and RunWithFailingAllocation set thread-local variables that
 * Allocate checks, so they affect the calling thread alone.
 */
#include "support/AllocationCounter.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <utility>

namespace {

// Relaxed, so that counting orders nothing and hides no race from the thread sanitizer.
std::atomic<size_t> g_count;
std::atomic<size_t> g_bytes;

thread_local size_t g_allocationsUntilFailure = 0;
thread_local size_t g_maxSize = SIZE_MAX;

void* Allocate(size_t size) noexcept {
    // A refused size leaves the countdown as it was. With an ordinal of 2, the first request takes
    // it to 1 and passes, the second takes it to 0 and fails; from then on 0 means that no failure
    // is planned.
    if (size > g_maxSize || (g_allocationsUntilFailure > 0 && --g_allocationsUntilFailure == 0)) {
        return nullptr;
    }
    g_count.fetch_add(1, std::memory_order_relaxed);
    g_bytes.fetch_add(size, std::memory_order_relaxed);
    // malloc may answer a size of 0 with null, which the callers would take for a failure.
    return std::malloc(size == 0 ? 1 : size);
}

}  // namespace

void* operator new(size_t size) {
    if (void* memory = Allocate(size)) {
        return memory;
    }
    throw std::bad_alloc();
}

// A sanitizer's runtime supplies every form that is not replaced, and objects to a mixed pair.
void* operator new[](size_t size) { return operator new(size); }
void* operator new(size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new[](size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, size_t) noexcept { std::free(memory); }

namespace Kovra::Test {

AllocationCounter::AllocationCounter()
    : m_countBefore(g_count.load(std::memory_order_relaxed)), m_bytesBefore(g_bytes.load(std::memory_order_relaxed)) {}

size_t AllocationCounter::Count() const { return g_count.load(std::memory_order_relaxed) - m_countBefore; }

size_t AllocationCounter::Bytes() const { return g_bytes.load(std::memory_order_relaxed) - m_bytesBefore; }

AllocationLimit::AllocationLimit(size_t maxSize) : m_maxSizeBefore(std::exchange(g_maxSize, maxSize)) {}

AllocationLimit::~AllocationLimit() { g_maxSize = m_maxSizeBefore; }

bool RunWithFailingAllocation(size_t ordinal, const std::function<void()>& action) {
    g_allocationsUntilFailure = ordinal;
    action();
    // Anything but 0 means the action made too few allocations: ordinal 3 with two of them leaves
    // 1. The exchange also clears that rest, so that no later allocation fails.
    return std::exchange(g_allocationsUntilFailure, 0) == 0;
}

}  // namespace Kovra::Test
