/*
 * Writes settings into a node map, either from a text of keys and values or for a thread's
 * real-time priority. The priority functions work on integer nodes that share a prefix and differ
 * in suffix: limits, value and override. PriorityNodes joins the two parts of the name and finds
 * the node.
 */
#include <cstddef>
#include <cstdint>
#include <utility>

#include <genicam/Pointer.h>
#include <kovra/NodeMapTools.h>
#include <kovra/ThreadPriority.h>
#include <kovra/Utilities.h>

namespace Kovra {
namespace {

// Each node is looked up when it is needed, so that a missing one fails only the step that uses it.
class PriorityNodes {
public:
    PriorityNodes(GenApi::INodeMap& map, gcstring prefix) : m_map(map), m_prefix(std::move(prefix)) {}

    int64_t Read(const char* suffix) const { return Node(suffix)->GetValue(); }
    void Write(const char* suffix, int value) const { Node(suffix)->SetValue(value); }

private:
    GenApi::CIntegerPtr Node(const char* suffix) const { return m_map.GetNode(m_prefix + suffix); }

    GenApi::INodeMap& m_map;
    gcstring m_prefix;
};

// Widens the limits before writing the value, so that the value lies within them when it is set.
// With limits 20 to 30 and a priority of 15, _Min becomes 15 first.
void AdoptPriority(const PriorityNodes& nodes, int priority) {
    if (priority < nodes.Read("_Min")) {
        nodes.Write("_Min", priority);
    }
    if (priority > nodes.Read("_Max")) {
        nodes.Write("_Max", priority);
    }
    nodes.Write("_Value", priority);
}

}  // namespace

void SetGenICamNodeValuesFromKeyValueStr(GenApi::INodeMap* nodeMap, const char* keyValueText) {
    gcstring key;
    gcstring value;
    for (size_t index = 0; getKeyAndValueFromString(keyValueText, " ", index, &key, &value); ++index) {
        // A missing node and one without a value both end up null here and are reported alike.
        // Pairs set before the failing one stay set.
        auto* node = dynamic_cast<GenApi::IValue*>(nodeMap->GetNode(key));
        if (node == nullptr || !GenApi::IsWritable(node->GetAccessMode())) {
            GENICAM_THROW(RuntimeException, "Failed to set GenICam node value (key=%s;value=%s)", key.c_str(),
                          value.c_str());
        }
        node->FromString(value);
    }
}

void SetupRTThreadPriorityCapabilities(GenApi::INodeMap* nodeMap, gcstring prefix) {
    int min = 0;
    int max = 0;
    GetRTThreadPriorityCapabilities(min, max);

    const PriorityNodes nodes(*nodeMap, std::move(prefix));
    nodes.Write("_Min", min);
    nodes.Write("_Max", max);
    // The middle of the range, rounded up: 1 to 4 gives 1 + 4 / 2 = 3.
    nodes.Write("_Value", min + (max - min + 1) / 2);
}

void SetNodemapRTThreadPriority(GenApi::INodeMap* nodeMap, gcstring prefix, void* threadHandle) {
    const PriorityNodes nodes(*nodeMap, std::move(prefix));
    try {
        SetRTThreadPriority(threadHandle, static_cast<int>(nodes.Read("_Value")));
    } catch (...) {
        // A nonzero _Override insists on the requested priority and passes the failure on;
        // otherwise the nodes are made to show what the thread really has.
        if (nodes.Read("_Override") != 0) {
            throw;
        }
        AdoptPriority(nodes, GetRTThreadPriority(threadHandle));
    }
}

}  // namespace Kovra
