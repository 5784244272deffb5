#include "platform/Futex.h"

#include <ctime>
#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace Kovra::Platform {

static_assert(sizeof(std::atomic<uint32_t>) == sizeof(uint32_t));

void FutexWait(const std::atomic<uint32_t>& word, uint32_t expected, Deadline deadline) {
    using namespace std::chrono;
    const auto whole = duration_cast<seconds>(deadline.time_since_epoch());
    const timespec until{whole.count(), duration_cast<nanoseconds>(deadline.time_since_epoch() - whole).count()};
    // Unlike FUTEX_WAIT this takes an absolute time, so that an interruption does not stretch the wait.
    syscall(SYS_futex, &word, FUTEX_WAIT_BITSET_PRIVATE, expected, deadline == kNever ? nullptr : &until, nullptr,
            FUTEX_BITSET_MATCH_ANY);
}

void FutexWake(const std::atomic<uint32_t>* word) {
    syscall(SYS_futex, word, FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr, 0);
}

}  // namespace Kovra::Platform
