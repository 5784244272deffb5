/*
 * Gives out thread handles and identifiers, and reads, sets and bounds real-time priorities
 * through the platform layer.
 */
#include <algorithm>
#include <climits>
#include <cstdint>

#include <kovra/ThreadPriority.h>

#include "platform/Thread.h"

namespace Kovra {
namespace {

// A handle is the thread's identifier, so there is nothing to free and nothing that could dangle.
int ThreadIdOf(void* thread) {
    const auto value = reinterpret_cast<uintptr_t>(thread);
    // A value that no int can hold becomes 0, since cutting it down could yield the identifier of
    // another thread.
    return value <= INT_MAX ? static_cast<int>(value) : 0;
}

}  // namespace

void* GetCurrentThreadHandle() { return reinterpret_cast<void*>(static_cast<uintptr_t>(Platform::CurrentThreadId())); }

int GetCurrentThreadIdentifier() { return Platform::CurrentThreadId(); }

int GetRTThreadPriority(void* thread) {
    // The answer if the platform call stores nothing.
    int priority = 0;
    Platform::GetAbsoluteThreadPriority(ThreadIdOf(thread), priority);
    return priority;
}

void SetRTThreadPriority(void* thread, int priority) {
    Platform::SetAbsoluteThreadPriority(ThreadIdOf(thread), priority);
}

void GetRTThreadPriorityCapabilities(int& minimum, int& maximum) {
    minimum = Platform::IsRealTimeProcess() ? Platform::kLowestRealTimePriority : Platform::kLowestRealTimePriority - 1;
    // Keeps the range from turning round: if the permitted priority lies below the minimum, both
    // ends are equal.
    maximum = std::max(minimum, Platform::HighestPermittedPriority());
}

}  // namespace Kovra
