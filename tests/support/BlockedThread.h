#pragma once

#include <atomic>
#include <future>
#include <string>
#include <thread>

#include <kovra/ThreadPriority.h>

#include "support/TempDir.h"

namespace Kovra::Test {

/// Runs \p wait on a new thread, and returns its future once that thread sleeps or has finished.
template <class Wait>
auto StartAndLetBlock(Wait wait) {
    const auto threadId = std::make_shared<std::atomic<int>>(0);
    auto result = std::async(std::launch::async, [threadId, wait] {
        *threadId = GetCurrentThreadIdentifier();
        return wait();
    });
    const auto sleeps = [&] {
        return ReadFile("/proc/self/task/" + std::to_string(*threadId) + "/stat").find(") S ") != std::string::npos;
    };
    while (result.wait_for(std::chrono::seconds(0)) != std::future_status::ready && !sleeps()) {
        std::this_thread::yield();
    }
    return result;
}

}  // namespace Kovra::Test
