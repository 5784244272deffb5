/*
 * Puts its own malloc family in front of the C library's, so that allocations across the whole
 * program can be counted. Each form forwards to a __libc_ entry point and, while g_counting is
 * set, adds or subtracts the block's usable size in shared atomic totals. A HeapMeasurement zeroes
 * the totals and sets the flag when built, and clears it when destroyed.
 */
#include "Heap.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <malloc.h>

// The C library's own entry points, to which the program's forms below hand every call.
extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* memory, size_t size);
void* __libc_memalign(size_t alignment, size_t size);
void __libc_free(void* memory);
}

namespace {

// Constant-initialised, since malloc may run before the constructors of static objects do.
std::atomic<bool> g_counting;
std::atomic<int64_t> g_inUse;
std::atomic<int64_t> g_peak;

void Count(int64_t bytes) {
    const int64_t now = g_inUse.fetch_add(bytes, std::memory_order_relaxed) + bytes;
    int64_t peak = g_peak.load(std::memory_order_relaxed);
    // A failed exchange reloads peak, so the loop ends once this thread's total is stored or
    // another has stored one at least as high.
    while (now > peak && !g_peak.compare_exchange_weak(peak, now, std::memory_order_relaxed)) {
    }
}

void* Counted(void* memory) {
    if (memory != nullptr && g_counting.load(std::memory_order_relaxed)) {
        Count(static_cast<int64_t>(malloc_usable_size(memory)));
    }
    return memory;
}

void Uncount(void* memory) {
    if (memory != nullptr && g_counting.load(std::memory_order_relaxed)) {
        Count(-static_cast<int64_t>(malloc_usable_size(memory)));
    }
}

}  // namespace

extern "C" {

void* malloc(size_t size) { return Counted(__libc_malloc(size)); }
void* calloc(size_t count, size_t size) { return Counted(__libc_calloc(count, size)); }
void free(void* memory) {
    Uncount(memory);
    __libc_free(memory);
}

void* realloc(void* memory, size_t size) {
    // The size has to be read first, as reallocation may free the old block.
    Uncount(memory);
    return Counted(__libc_realloc(memory, size));
}

void* memalign(size_t alignment, size_t size) { return Counted(__libc_memalign(alignment, size)); }
void* aligned_alloc(size_t alignment, size_t size) { return Counted(__libc_memalign(alignment, size)); }

int posix_memalign(void** memory, size_t alignment, size_t size) {
    void* const block = Counted(__libc_memalign(alignment, size));
    if (block == nullptr) {
        // The error is the return value; *memory stays untouched.
        return ENOMEM;
    }
    *memory = block;
    return 0;
}

}  // extern "C"

namespace Kovra::Bench {

HeapMeasurement::HeapMeasurement() {
    g_inUse.store(0, std::memory_order_relaxed);
    g_peak.store(0, std::memory_order_relaxed);
    g_counting.store(true, std::memory_order_relaxed);
}

HeapMeasurement::~HeapMeasurement() { g_counting.store(false, std::memory_order_relaxed); }

int64_t HeapMeasurement::Held() const { return g_inUse.load(std::memory_order_relaxed); }

int64_t HeapMeasurement::Peak() const { return g_peak.load(std::memory_order_relaxed); }

}  // namespace Kovra::Bench
