#pragma once

/// \file
/// Thread priorities on a scale up to 31. 1 to 15 are nice levels, with 8 for an ordinary thread. 16 to 31 are the
/// real-time priorities 1 to 16, which need CAP_SYS_NICE or a sufficient RLIMIT_RTPRIO. Their policy is SCHED_RR,
/// unless the thread runs under SCHED_FIFO already. None of these functions reports a failure.

#include <genicam/Export.h>

namespace Kovra {

/// Stands for the calling thread in the functions below for as long as it runs. The handle needs no closing.
KOVRA_API void* GetCurrentThreadHandle();

/// The number by which the operating system knows the calling thread.
KOVRA_API int GetCurrentThreadIdentifier();

/// The priority that is in force, or 0 if it cannot be read.
KOVRA_API int GetRTThreadPriority(void* thread);

/// Changes the priority if the process may, else leaves the thread as it was; but a priority below 16 always ends
/// real-time scheduling. Threads that the thread starts later do not inherit a raised priority.
KOVRA_API void SetRTThreadPriority(void* thread, int priority);

/// The range to choose from for a time-critical thread. It begins at 15, or at 16 in a process that was started under
/// real-time scheduling. A maximum of 15 says that the process may not use real-time priorities.
KOVRA_API void GetRTThreadPriorityCapabilities(int& minimum, int& maximum);

}  // namespace Kovra
