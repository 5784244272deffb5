#pragma once

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "support/Patience.h"

namespace Kovra::Test {

/// The three kinds of exception that the library tells apart.
enum class Fault { GenICam, Standard, Unknown };

/// Throws one of them. The first two have the text "scripted".
[[noreturn]] void Throw(Fault fault);

/// Records the calls that fakes and handlers receive, on whatever thread, and runs what a test has planned for them.
class CallScript {
public:
    /// Records \p call, then runs the action that is due for it, without holding a lock.
    void Note(const std::string& call);

    /// Plans \p action for one \p call: the next one, or the one after \p skip others.
    void Once(const std::string& call, std::function<void()> action, size_t skip = 0);
    void Fail(const std::string& call, Fault fault = Fault::GenICam, size_t skip = 0);

    /// These three look at all calls so far.
    std::vector<std::string> Calls() const;
    size_t Count(std::string_view call) const;
    [[nodiscard]] bool WaitFor(std::string_view call, size_t count = 1) const;

    /// The calls since the last Take that contain \p part, with blanks between them. Queries are left out.
    std::string Take(std::string_view part = {});

    /// Whether \p call only asks something, as "device.GetNodeMap" and "stream.IsOpen" do.
    static bool IsQuery(std::string_view call);

private:
    struct Plan {
        std::string call;
        size_t occurrence;
        std::function<void()> action;
    };

    size_t CountLocked(std::string_view call) const;

    // Guards all that follows.
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_noted;
    std::vector<std::string> m_calls;
    size_t m_taken = 0;
    std::vector<Plan> m_plans;
};

}  // namespace Kovra::Test
