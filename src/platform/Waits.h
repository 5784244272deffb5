#pragma once

/// \file
/// Events and timers inside the process, reached through handles. Only making, duplicating and closing a handle take
/// a process-wide lock, and only sleeping and waking a sleeper enter the kernel. Any value is safe as a handle.

#include <cstddef>
#include <cstdint>
#include <span>

namespace Kovra::Platform {

inline constexpr size_t kMaxWaitHandles = 64;
inline constexpr unsigned int kNoTimeout = 0xFFFFFFFF;

/// The numbers appear in messages.
enum class WaitError : uint32_t { None = 0, InvalidHandle = 6, OutOfHandles = 8, InvalidArgument = 0x57 };

enum class WaitableKind : uint8_t { ManualResetEvent, AutoResetEvent, Timer };

/// The first handle of a new event or timer; null if there is no room.
void* CreateWaitable(WaitableKind kind, bool signaled);

/// Stores another handle to the same event or timer, which lives as long as a handle or a wait refers to it.
WaitError DuplicateWaitHandle(void* handle, void*& duplicate);
WaitError CloseWaitHandle(void* handle);

/// The handle of a timer is invalid for these.
WaitError SignalEvent(void* handle);
WaitError ClearEvent(void* handle);

/// The handle of an event is invalid for these. Starting clears the signal, stopping does not.
WaitError StartTimer(void* handle, unsigned int milliseconds);
WaitError StopTimer(void* handle);

struct WaitResult {
    WaitError error = WaitError::None;
    bool signaled = false;
    uint16_t index = 0;  ///< Of the handle that ended a wait for any.
};

/// Wait on 1 to kMaxWaitHandles handles, without allocating.
WaitResult WaitForAny(std::span<void* const> handles, unsigned int timeoutMs);
WaitResult WaitForAll(std::span<void* const> handles, unsigned int timeoutMs);

}  // namespace Kovra::Platform
