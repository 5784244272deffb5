#include "genicam/NodeGraph.h"

#include <array>
#include <iterator>
#include <mutex>
#include <new>

#include <genicam/Exception.h>

#include "genicam/BaseNode.h"

namespace GenApi {
namespace {

// A node of the common kinds with its name and links takes about 400 bytes. Setting aside more keeps a description's
// nodes in one block, and that block the largest that a load asks for, which the allocator then keeps for the next
// map rather than giving the memory back to the system and faulting it in again.
constexpr size_t kBytesPerNode = 512;

}  // namespace

NodeGraph::NodeGraph() = default;

NodeGraph::~NodeGraph() {
    for (BaseNode* node : m_nodes) {
        node->~BaseNode();
    }
}

std::string_view NodeGraph::Keep(std::string_view text) {
    auto* const copy = static_cast<char*>(m_arena.allocate(text.size() + 1, 1));
    copy[text.copy(copy, text.size())] = '\0';
    return {copy, text.size()};
}

void NodeGraph::Reserve(size_t count) {
    m_arena.Reserve(count * kBytesPerNode);
    m_nodes.reserve(count);
    m_byName.Reserve(count);
}

void NodeGraph::Admit(BaseNode& node) {
    try {
        m_nodes.push_back(&node);
    } catch (...) {
        node.~BaseNode();
        throw;
    }
    node.m_index = m_nodes.size() - 1;
    if (!m_byName.Add(node.m_name, node)) {
        node.Refuse("its name is used twice");
    }
}

void NodeGraph::Seal() {
    const AutoLock lock(m_lock);
    m_reached.reserve(m_nodes.size());
}

CallbackHandle NodeGraph::AdmitCallback() {
    for (DueCallbacks* due : {&m_dueInside, &m_dueOutside}) {
        if (due->capacity() <= m_callbackCount) {
            due->reserve(2 * m_callbackCount + 8);
        }
    }
    ++m_callbackCount;
    return ++m_lastHandle;
}

void NodeGraph::Spread(std::span<BaseNode* const> origins) {
    Reach(origins);
    const size_t first = m_dueInside.size();
    for (const BaseNode* node : m_reached) {
        for (const auto& registration : node->m_callbacks) {
            (registration->Type() == CallbackType_InsideLock ? m_dueInside : m_dueOutside).emplace_back(registration);
        }
    }
    if (!m_dueOutside.empty()) {
        m_lock.m_awaitedBy = this;
    }
    if (m_dueInside.size() > first) {
        FireInsideLock(first);
    }
}

void NodeGraph::Reach(std::span<BaseNode* const> origins) {
    const uint64_t change = ++m_changeCount;
    m_reached.clear();
    for (BaseNode* origin : origins) {
        origin->m_lastChange = change;
        m_reached.push_back(origin);
    }
    for (size_t next = 0; next < m_reached.size(); ++next) {
        for (BaseNode* dependant : m_reached[next]->m_dependants) {
            if (dependant->m_lastChange != change) {
                dependant->m_lastChange = change;
                dependant->DropCache();
                m_reached.push_back(dependant);
            }
        }
    }
}

void NodeGraph::FireInsideLock(size_t first) {
    std::exception_ptr failure;
    // By index: a callback that writes or registers may move the stack.
    for (size_t i = first; i < m_dueInside.size(); ++i) {
        Registration::Call(m_dueInside[i], failure);
    }
    m_dueInside.resize(first);
    if (failure) {
        std::rethrow_exception(failure);
    }
}

// Unchecked: it releases the lock through the mutex inside it, which the rules do not see.
KOVRA_NO_LOCK_RULES std::exception_ptr NodeGraph::UnlockAndFire() {
    // The list moves to the stack: once the lock is released other threads reuse the graph's, and a callback may even
    // destroy the graph.
    alignas(std::max_align_t) std::array<std::byte, 4096> room;
    std::pmr::monotonic_buffer_resource arena(room.data(), room.size());
    std::pmr::vector<std::weak_ptr<Registration>> due(&arena);
    {
        const std::lock_guard held(m_lock.m_mutex, std::adopt_lock);
        due.assign(std::make_move_iterator(m_dueOutside.begin()), std::make_move_iterator(m_dueOutside.end()));
        m_dueOutside.clear();
        m_lock.m_awaitedBy = nullptr;
    }

    std::exception_ptr failure;
    for (const auto& registration : due) {
        Registration::Call(registration, failure);
    }
    return failure;
}

namespace {

// How many CLocks this thread holds.
// The library is loaded with the program, so the count can lie in the thread's first block of thread-local data, which
// spares each change a call that finds it.
[[gnu::tls_model("initial-exec")]] thread_local int t_heldLocks = 0;

}  // namespace

bool CLock::IsAnyHeldByThisThread() noexcept { return t_heldLocks > 0; }

void CLock::CountHeldByThisThread(int change) noexcept { t_heldLocks += change; }

void CLock::UnlockAndFire() noexcept {
    try {
        m_awaitedBy->UnlockAndFire();
    } catch (const std::bad_alloc&) {
        // The lock is released, and the callbacks stay due for the next release.
    }
}

void Operation::UnlockAndFire() {
    // An exception that is already on its way came first.
    if (const std::exception_ptr failure = m_graph.UnlockAndFire(); failure && std::uncaught_exceptions() == 0) {
        std::rethrow_exception(failure);
    }
}

}  // namespace GenApi
