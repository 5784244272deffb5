#pragma once

#include <exception>
#include <memory>
#include <memory_resource>
#include <span>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <genicam/Lock.h>

#include "genicam/Callbacks.h"

namespace GenApi {

class BaseNode;

/// The nodes of one map, their lock, and the spreading of a change among them.
/// Which nodes there are, and how they are linked, is fixed once the description is loaded.
class NodeGraph {
public:
    NodeGraph();
    ~NodeGraph();

    /// A copy of \p text, followed by a zero, that lives as long as the graph.
    std::string_view Keep(std::string_view text);
    /// Makes room for about \p count nodes, so that adding them moves none.
    void Reserve(size_t count);
    /// \throws RuntimeException if the node's name is taken.
    void Add(std::unique_ptr<BaseNode> node);
    /// Ends loading: sets aside all that a change will need.
    void Seal();

    BaseNode* Find(std::string_view name) const;
    const std::vector<std::unique_ptr<BaseNode>>& Nodes() const { return m_nodes; }
    CLock& Lock() { return m_lock; }

    /// Within an Operation: drops the caches of all that depends on \p origins, and fires or queues the callbacks of
    /// both, once for each node.
    void Spread(std::span<BaseNode* const> origins);

    /// Under the lock: these two count the registrations, so that there is room for all of them to fall due.
    CallbackHandle AdmitCallback();
    void DismissCallback() { --m_callbackCount; }

private:
    friend class CLock;
    friend class Operation;
    using DueCallbacks = std::vector<std::weak_ptr<Registration>>;

    void Reach(std::span<BaseNode* const> origins);
    void FireInsideLock(size_t first);
    /// Returns the first exception of a callback. The graph may be gone by then.
    std::exception_ptr UnlockAndFire();

    std::pmr::monotonic_buffer_resource m_arena;
    std::vector<std::unique_ptr<BaseNode>> m_nodes;
    std::pmr::unordered_map<std::string_view, BaseNode*> m_byName{&m_arena};

    CLock m_lock;  // guards the members below, and all that changes in the nodes
    uint64_t m_changeCount = 0;
    std::vector<BaseNode*> m_reached;
    DueCallbacks m_dueInside;  // a stack: a callback's own writes put theirs on top
    DueCallbacks m_dueOutside;
    size_t m_callbackCount = 0;
    CallbackHandle m_lastHandle = 0;
};

/// The scope of one public call of a node. It holds the lock like an AutoLock, but passes on the exception of a
/// callback that has waited for the release. Reads need it too, as a port may change other nodes while it is read.
/// Such a callback may destroy the map, so nothing touches the node after the scope.
class Operation {
public:
    explicit Operation(NodeGraph& graph) : m_graph(graph) { m_graph.m_lock.Lock(); }

    ~Operation() noexcept(false) {
        if (!m_graph.m_lock.UnlockUnlessAwaited()) {
            UnlockAndFire();
        }
    }

    Operation(const Operation&) = delete;
    Operation& operator=(const Operation&) = delete;

private:
    void UnlockAndFire();

    NodeGraph& m_graph;
};

}  // namespace GenApi
