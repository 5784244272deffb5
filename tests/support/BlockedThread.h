#pragma once

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <string>
#include <thread>

#include <kovra/ThreadPriority.h>

#include "support/Patience.h"
#include "support/TempDir.h"

namespace Kovra::Test {

/// Returns once the thread \p threadId sleeps, or \p work, which that thread does, has finished.
template <class Future>
void LetBlock(int threadId, const Future& work) {
    const auto sleeps = [&] {
        return ReadFile("/proc/self/task/" + std::to_string(threadId) + "/stat").find(") S ") != std::string::npos;
    };
    while (work.wait_for(std::chrono::seconds(0)) != std::future_status::ready && !sleeps()) {
        std::this_thread::yield();
    }
}

/// Runs \p wait on a new thread, and returns its future once that thread sleeps or has finished.
template <class Wait>
auto StartAndLetBlock(Wait wait) {
    const auto threadId = std::make_shared<std::atomic<int>>(0);
    auto result = std::async(std::launch::async, [threadId, wait] {
        *threadId = GetCurrentThreadIdentifier();
        return wait();
    });
    while (*threadId == 0 && result.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
        std::this_thread::yield();
    }
    LetBlock(*threadId, result);
    return result;
}

/// Waits for \p work, which a deadlock would keep from ever finishing. A deadlock leaves nothing to clean up, so it
/// ends the program.
template <class Future>
void ExpectToFinish(const Future& work, const char* what) {
    if (work.wait_for(std::chrono::milliseconds(kPatienceMs)) != std::future_status::ready) {
        std::fprintf(stderr, "Deadlock: %s\n", what);
        std::abort();
    }
}

}  // namespace Kovra::Test
