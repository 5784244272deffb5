#pragma once

#include <utility>

#include <kovra/Utilities.h>

namespace Kovra {

/// The one owner of a node map, which it destroys with DestroyNodeMap.
class CKovraPowerNodeMapPtr {
public:
    CKovraPowerNodeMapPtr() = default;

    /// Takes over \p nodeMap, which may be null.
    explicit CKovraPowerNodeMapPtr(GenApi::INodeMap* nodeMap) noexcept : m_nodeMap(nodeMap) {}

    CKovraPowerNodeMapPtr(CKovraPowerNodeMapPtr&& other) noexcept : m_nodeMap(other.Release()) {}
    CKovraPowerNodeMapPtr& operator=(CKovraPowerNodeMapPtr&& other) noexcept {
        Reset(other.Release());
        return *this;
    }
    ~CKovraPowerNodeMapPtr() { Reset(); }

    /// Destroys the present node map and takes over another.
    void Reset(GenApi::INodeMap* nodeMap = nullptr) noexcept {
        if (nodeMap != m_nodeMap) {
            DestroyNodeMap(std::exchange(m_nodeMap, nodeMap));
        }
    }

    /// Hands the node map to the caller.
    GenApi::INodeMap* Release() noexcept { return std::exchange(m_nodeMap, nullptr); }

    /// The node map, or null.
    GenApi::INodeMap* Get() const noexcept { return m_nodeMap; }
    explicit operator bool() const noexcept { return m_nodeMap != nullptr; }

    /// \throws RuntimeException without a node map.
    GenApi::INodeMap& operator*() const {
        if (m_nodeMap == nullptr) {
            GENICAM_THROW(RuntimeException, "NULL pointer dereferenced");
        }
        return *m_nodeMap;
    }
    GenApi::INodeMap* operator->() const { return &**this; }

private:
    GenApi::INodeMap* m_nodeMap = nullptr;
};

}  // namespace Kovra
