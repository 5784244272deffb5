#pragma once

#include <cstdint>

namespace Kovra::Platform {

/// Priorities run from 1 to 31. Those below this one are nice levels.
inline constexpr int kLowestRealTimePriority = 16;

/// The kernel's number for the calling thread.
int CurrentThreadId();

/// Read and set the priority of a thread of this process. They return 0, or the number of an error.
uint32_t GetAbsoluteThreadPriority(int threadId, int& priority);
uint32_t SetAbsoluteThreadPriority(int threadId, int priority);

/// The highest priority that the calling thread may take, or 15 if it may take no real-time priority.
int HighestPermittedPriority();

/// Whether the process was put under real-time scheduling as a whole, as chrt does.
bool IsRealTimeProcess();

}  // namespace Kovra::Platform
