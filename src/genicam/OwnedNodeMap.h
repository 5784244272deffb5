/*
 * Ties a device name to a node graph and answers lookups, enumeration and port connections from
 * that graph, whose lock also serves as the map's. The pointer to the graph never changes while
 * the map lives.
 */
#pragma once

#include <memory>

#include <genicam/NodeMap.h>

#include "genicam/NodeGraph.h"

namespace GenApi {

/// What the factory hands out. Chunk adapters share the graph, so that they may outlive the map.
class OwnedNodeMap final : public INodeMap, public IDestroy {
public:
    explicit OwnedNodeMap(GenICam::gcstring deviceName) : m_deviceName(std::move(deviceName)) {}
    ~OwnedNodeMap() override;

    using INodeMap::GetNode;
    INode* GetNode(const GenICam::gcstring& name) const override { return FindNode(name); }
    void GetNodes(node_vector& nodes) const override;
    bool Connect(IPort* port, const GenICam::gcstring& portName) override;
    GenICam::gcstring GetDeviceName() const override { return m_deviceName; }
    CLock& GetLock() const override { return m_graph->Lock(); }
    // The map must come from new, and the caller must not touch it afterwards.
    void Destroy() override { delete this; }

    const std::shared_ptr<NodeGraph>& Graph() const { return m_graph; }

private:
    INode* FindNode(std::string_view name) const override;

    const GenICam::gcstring m_deviceName;
    const std::shared_ptr<NodeGraph> m_graph = std::make_shared<NodeGraph>();
};

}  // namespace GenApi
