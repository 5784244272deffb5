#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>

namespace Kovra::Platform {

/// A moment on the monotonic clock.
using Deadline = std::chrono::steady_clock::time_point;
inline constexpr Deadline kNever = Deadline::max();

/// Sleeps while \p word holds \p expected, until woken or the deadline. It may also return for no reason.
void FutexWait(const std::atomic<uint32_t>& word, uint32_t expected, Deadline deadline);

/// Wakes the thread that sleeps on \p word. Only the address counts, so the word may have ceased to exist.
void FutexWake(const std::atomic<uint32_t>* word);

}  // namespace Kovra::Platform
