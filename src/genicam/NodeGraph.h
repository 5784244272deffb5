#pragma once

#include <exception>
#include <memory>
#include <memory_resource>
#include <new>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include <genicam/Lock.h>

#include "genicam/Arena.h"
#include "genicam/Callbacks.h"
#include "genicam/NameIndex.h"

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
    /// Makes room for about \p count nodes, so that adding them moves none and they lie together.
    void Reserve(size_t count);
    /// Makes a node of \p Kind from the graph and \p arguments, which the graph owns from then on.
    /// \throws RuntimeException if the node's name is taken.
    template <class Kind, class... Arguments>
    Kind& Make(Arguments&&... arguments) {
        Kind* const node =
            new (m_arena.allocate(sizeof(Kind), alignof(Kind))) Kind(*this, std::forward<Arguments>(arguments)...);
        Admit(*node);
        return *node;
    }
    /// Ends loading: sets aside all that a change will need.
    void Seal();

    BaseNode* Find(std::string_view name) const { return m_byName.Find(name); }
    const std::vector<BaseNode*>& Nodes() const { return m_nodes; }
    /// Where the nodes keep what they gather while the description is loaded, which lives as long as the graph.
    std::pmr::memory_resource& Arena() { return m_arena; }
    CLock& Lock() KOVRA_RETURN_CAPABILITY(m_lock) { return m_lock; }

    /// Within an Operation: drops the caches of all that depends on \p origins, and fires or queues the callbacks of
    /// both, once for each node.
    void Spread(std::span<BaseNode* const> origins) KOVRA_REQUIRES(m_lock);

    /// These two count the registrations, so that there is room for all of them to fall due.
    CallbackHandle AdmitCallback() KOVRA_REQUIRES(m_lock);
    void DismissCallback() KOVRA_REQUIRES(m_lock) { --m_callbackCount; }

private:
    friend class CLock;
    friend class Operation;
    using DueCallbacks = std::vector<std::weak_ptr<Registration>>;

    void Admit(BaseNode& node);
    void Reach(std::span<BaseNode* const> origins) KOVRA_REQUIRES(m_lock);
    void FireInsideLock(size_t first) KOVRA_REQUIRES(m_lock);
    /// Returns the first exception of a callback. The graph may be gone by then.
    std::exception_ptr UnlockAndFire() KOVRA_RELEASE(m_lock);

    // The nodes, their names and all else that is made while loading live here, and go at once with the graph.
    GenApi::Arena m_arena;
    std::vector<BaseNode*> m_nodes;
    NameIndex m_byName;

    CLock m_lock;  // also guards all that changes in the nodes
    uint64_t m_changeCount KOVRA_GUARDED_BY(m_lock) = 0;
    std::vector<BaseNode*> m_reached KOVRA_GUARDED_BY(m_lock);
    DueCallbacks m_dueInside KOVRA_GUARDED_BY(m_lock);  // a stack: a callback's own writes put theirs on top
    DueCallbacks m_dueOutside KOVRA_GUARDED_BY(m_lock);
    size_t m_callbackCount KOVRA_GUARDED_BY(m_lock) = 0;
    CallbackHandle m_lastHandle KOVRA_GUARDED_BY(m_lock) = 0;
};

/// The scope of one public call of a node. It holds the lock like an AutoLock, but passes on the exception of a
/// callback that has waited for the release. Reads need it too, as a port may change other nodes while it is read.
/// Such a callback may destroy the map, so nothing touches the node after the scope.
class KOVRA_SCOPED_CAPABILITY Operation {
public:
    explicit Operation(NodeGraph& graph) KOVRA_ACQUIRE(graph.m_lock) : m_graph(graph) { m_graph.m_lock.Lock(); }

    ~Operation() noexcept(false) KOVRA_RELEASE() {
        if (!m_graph.m_lock.UnlockUnlessAwaited()) {
            UnlockAndFire();
        }
    }

    Operation(const Operation&) = delete;
    Operation& operator=(const Operation&) = delete;

private:
    void UnlockAndFire() KOVRA_RELEASE(m_graph.m_lock);

    NodeGraph& m_graph;
};

}  // namespace GenApi
