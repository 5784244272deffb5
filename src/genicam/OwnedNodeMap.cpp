#include "genicam/OwnedNodeMap.h"

#include "genicam/PortNode.h"

namespace GenApi {

OwnedNodeMap::~OwnedNodeMap() {
    // While all nodes are still there: the end of a callback may use them.
    for (const auto& node : m_graph->Nodes()) {
        node->ReleaseCallbacks();
    }
}

INode* OwnedNodeMap::FindNode(std::string_view name) const { return m_graph->Find(name); }

void OwnedNodeMap::GetNodes(node_vector& nodes) const {
    nodes.clear();
    for (const auto& node : m_graph->Nodes()) {
        nodes.push_back(node);
    }
}

bool OwnedNodeMap::Connect(IPort* port, const gcstring& portName) {
    auto* const node = dynamic_cast<PortNode*>(m_graph->Find(portName));
    if (node == nullptr || node->ChunkId()) {
        return false;
    }
    node->Connect(port);
    return true;
}

}  // namespace GenApi
