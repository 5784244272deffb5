#include "platform/Thread.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <optional>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

namespace Kovra::Platform {
namespace {

constexpr uint32_t kSuccess = 0;
constexpr uint32_t kAccessDenied = 5;
constexpr uint32_t kInvalidHandle = 6;
constexpr uint32_t kInvalidArgument = 0x57;

// The nice levels of the priorities 1 to 15.
constexpr std::array<int, kLowestRealTimePriority - 1> kNiceLevels = {19, 16, 13, 10,  8,   5,   3,  0,
                                                                      -3, -5, -8, -11, -14, -17, -20};

// The real-time priorities are the kernel's levels 1 to 16, well below its own interrupt threads.
constexpr int kHighestLevel = 16;
constexpr int kPriorityOfLevelZero = kLowestRealTimePriority - 1;

struct Scheduling {
    int policyAndFlags;
    int level;

    int Policy() const { return policyAndFlags & ~SCHED_RESET_ON_FORK; }
    int Flags() const { return policyAndFlags & SCHED_RESET_ON_FORK; }
    bool IsRealTime() const { return Policy() == SCHED_FIFO || Policy() == SCHED_RR; }
};

std::optional<Scheduling> ReadScheduling(int threadId) {
    // The calls below would just as well reach another process, which may have been given an ended thread's number.
    if (threadId <= 0 || tgkill(getpid(), threadId, 0) != 0) {
        return std::nullopt;
    }
    sched_param parameters{};
    const int policy = sched_getscheduler(threadId);
    if (policy < 0 || sched_getparam(threadId, &parameters) != 0) {
        return std::nullopt;
    }
    return Scheduling{policy, parameters.sched_priority};
}

bool Apply(int threadId, Scheduling scheduling) {
    sched_param parameters{};
    parameters.sched_priority = scheduling.level;
    return sched_setscheduler(threadId, scheduling.policyAndFlags, &parameters) == 0;
}

// Claims the real-time levels that the administrator has granted but the soft limit still withholds.
void EnableIncreaseBasePriorityPrivilege() {
    rlimit limit{};
    if (getrlimit(RLIMIT_RTPRIO, &limit) == 0 && limit.rlim_cur < std::min<rlim_t>(limit.rlim_max, kHighestLevel)) {
        limit.rlim_cur = std::min<rlim_t>(limit.rlim_max, kHighestLevel);
        setrlimit(RLIMIT_RTPRIO, &limit);
    }
}

int PriorityNearestTo(int niceLevel) {
    const auto* nearest = std::min_element(kNiceLevels.begin(), kNiceLevels.end(), [niceLevel](int a, int b) {
        return std::abs(a - niceLevel) < std::abs(b - niceLevel);
    });
    return static_cast<int>(nearest - kNiceLevels.begin()) + 1;
}

}  // namespace

int CurrentThreadId() { return gettid(); }

uint32_t GetAbsoluteThreadPriority(int threadId, int& priority) {
    const std::optional<Scheduling> scheduling = ReadScheduling(threadId);
    if (!scheduling) {
        return kInvalidHandle;
    }
    if (scheduling->IsRealTime()) {
        priority = kPriorityOfLevelZero + std::min(scheduling->level, kHighestLevel);
        return kSuccess;
    }
    errno = 0;
    const int niceLevel = getpriority(PRIO_PROCESS, threadId);
    if (errno != 0) {
        return kInvalidHandle;
    }
    priority = scheduling->Policy() == SCHED_IDLE ? 1 : PriorityNearestTo(niceLevel);
    return kSuccess;
}

uint32_t SetAbsoluteThreadPriority(int threadId, int priority) {
    if (priority < 1 || priority > kPriorityOfLevelZero + kHighestLevel) {
        return kInvalidArgument;
    }
    const std::optional<Scheduling> present = ReadScheduling(threadId);
    if (!present) {
        return kInvalidHandle;
    }
    // Without SCHED_RESET_ON_FORK every thread that this one starts, in a client's handler say, would be raised too.
    if (priority >= kLowestRealTimePriority) {
        EnableIncreaseBasePriorityPrivilege();
        // A thread that was given real time without the right to it may lower its level, but not change its policy.
        const int policy = present->IsRealTime() ? present->Policy() : SCHED_RR;
        const bool applied = Apply(threadId, {policy | SCHED_RESET_ON_FORK, priority - kPriorityOfLevelZero});
        return applied ? kSuccess : kAccessDenied;
    }
    // Only where there is a raise: an ordinary user cannot clear the flag, and so fails in any call that omits it.
    const int niceLevel = kNiceLevels[priority - 1];
    const int flags = niceLevel < 0 ? SCHED_RESET_ON_FORK : present->Flags();
    // A thread that is told to leave real time does so, even if it may not have the nice level that was asked for.
    const bool niced = setpriority(PRIO_PROCESS, threadId, niceLevel) == 0;
    const bool applied = (niced || present->IsRealTime()) && Apply(threadId, {SCHED_OTHER | flags, 0});
    return niced && applied ? kSuccess : kAccessDenied;
}

int HighestPermittedPriority() {
    EnableIncreaseBasePriorityPrivilege();
    const int self = CurrentThreadId();
    const std::optional<Scheduling> present = ReadScheduling(self);
    // Apply could not take a thread back to deadline scheduling.
    if (!present || present->Policy() == SCHED_DEADLINE) {
        return kPriorityOfLevelZero;
    }
    // Capabilities, limits, namespaces and control groups all have a say, so only trying tells. It only ever goes
    // upwards, from where the way back is always open.
    for (int level = kHighestLevel; level > present->level; --level) {
        if (Apply(self, {SCHED_RR | present->Flags(), level})) {
            Apply(self, *present);
            return kPriorityOfLevelZero + level;
        }
    }
    return kPriorityOfLevelZero + std::min(present->level, kHighestLevel);
}

bool IsRealTimeProcess() {
    // The flag tells a main thread that was raised by itself from one whose scheduling all threads inherit.
    const std::optional<Scheduling> main = ReadScheduling(getpid());
    return main && main->IsRealTime() && main->Flags() == 0;
}

}  // namespace Kovra::Platform
