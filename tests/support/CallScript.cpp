/*
 * Keeps one list of calls under a mutex, and plans that are matched by a call's text and by how
 * often it was noted before. Note uses up a due plan, records the call, wakes the waiting threads
 * and only then acts. Take moves a mark through the same list, which Count and WaitFor ignore.
 */
#include "support/CallScript.h"

#include <algorithm>
#include <chrono>
#include <stdexcept>

#include <kovra/Types.h>

namespace Kovra::Test {

void Throw(Fault fault) {
    if (fault == Fault::GenICam) {
        GENICAM_THROW(AccessException, "scripted");
    }
    if (fault == Fault::Standard) {
        throw std::runtime_error("scripted");
    }
    // Throws the enumerator itself, which is no std::exception, so only catch (...) or a handler
    // for Fault gets it.
    throw fault;
}

void CallScript::Note(const std::string& call) {
    std::function<void()> action;
    {
        const std::lock_guard lock(m_mutex);
        // The call is not in the list yet, so the count is that of earlier ones. After two calls,
        // a plan with skip 1 has occurrence 3 and is due at the fourth.
        const auto due = std::find_if(m_plans.begin(), m_plans.end(), [&](const Plan& plan) {
            return plan.call == call && plan.occurrence == CountLocked(call);
        });
        if (due != m_plans.end()) {
            // Moved out so that it can run after the lock is gone: an action may then use this
            // script itself, and one that throws leaves its call recorded.
            action = std::move(due->action);
            m_plans.erase(due);
        }
        m_calls.push_back(call);
        m_noted.notify_all();
    }
    if (action) {
        action();
    }
}

void CallScript::Once(const std::string& call, std::function<void()> action, size_t skip) {
    const std::lock_guard lock(m_mutex);
    m_plans.push_back({call, CountLocked(call) + skip, std::move(action)});
}

void CallScript::Fail(const std::string& call, Fault fault, size_t skip) {
    const auto fail = [fault] { Throw(fault); };
    Once(call, fail, skip);
}

std::vector<std::string> CallScript::Calls() const {
    const std::lock_guard lock(m_mutex);
    return m_calls;
}

size_t CallScript::Count(std::string_view call) const {
    const std::lock_guard lock(m_mutex);
    return CountLocked(call);
}

bool CallScript::WaitFor(std::string_view call, size_t count) const {
    std::unique_lock lock(m_mutex);
    return m_noted.wait_for(lock, std::chrono::milliseconds(kPatienceMs), [&] { return CountLocked(call) >= count; });
}

std::string CallScript::Take(std::string_view part) {
    const std::lock_guard lock(m_mutex);
    std::string calls;
    for (; m_taken < m_calls.size(); ++m_taken) {
        // Calls that do not match are passed over for good; a later Take with another part does
        // not find them.
        if (const std::string& call = m_calls[m_taken]; !IsQuery(call) && call.find(part) != std::string::npos) {
            calls += (calls.empty() ? "" : " ") + call;
        }
    }
    return calls;
}

bool CallScript::IsQuery(std::string_view call) {
    return call.find(".Get") != std::string_view::npos || call.find(".Is") != std::string_view::npos;
}

size_t CallScript::CountLocked(std::string_view call) const {
    return static_cast<size_t>(std::count(m_calls.begin(), m_calls.end(), call));
}

}  // namespace Kovra::Test
