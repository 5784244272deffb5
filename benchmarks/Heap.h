#pragma once

#include <cstddef>
#include <cstdint>

namespace Kovra::Bench {

/// Counts what the heap hands out to all threads and libraries while it lives, from what malloc itself gives. Only
/// one may live at a time; the other benchmarks run without counting.
class HeapMeasurement {
public:
    HeapMeasurement();
    ~HeapMeasurement();
    HeapMeasurement(const HeapMeasurement&) = delete;
    HeapMeasurement& operator=(const HeapMeasurement&) = delete;

    /// In use now beyond what was in use at the start. Blocks from before that are freed since count against it.
    int64_t Held() const;
    /// The most that was in use at any time beyond the start.
    int64_t Peak() const;
};

}  // namespace Kovra::Bench
