#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include <genicam/NodeMap.h>

namespace Kovra::Test {

struct NodeMapDestroyer {
    void operator()(GenApi::INodeMap* map) const { dynamic_cast<GenApi::IDestroy&>(*map).Destroy(); }
};

using NodeMapPtr = std::unique_ptr<GenApi::INodeMap, NodeMapDestroyer>;

/// A whole description around the XML of some nodes.
inline std::string MakeDescription(std::string_view nodes) {
    return R"(<?xml version="1.0" encoding="utf-8"?>
<RegisterDescription ModelName="Test" VendorName="Test" SchemaMajorVersion="1" SchemaMinorVersion="1">
)" + std::string(nodes) +
           "</RegisterDescription>\n";
}

inline NodeMapPtr LoadNodeMap(std::string_view description) {
    return NodeMapPtr(
        GenApi::CNodeMapFactory(GenApi::ContentKind::Xml, description.data(), description.size()).CreateNodeMap());
}

/// A map of the given nodes, for instance `<Integer Name="Width"><Value>640</Value></Integer>`.
inline NodeMapPtr MakeNodeMap(std::string_view nodes) { return LoadNodeMap(MakeDescription(nodes)); }

/// The XML of an integer. \p more holds further children of the node.
inline std::string IntegerXml(const std::string& name, int64_t value, const std::string& more = "") {
    return "<Integer Name=\"" + name + "\">" + more + "<Value>" + std::to_string(value) + "</Value></Integer>";
}

/// The XML of one feature with the texts that a camera gives it. \p kind is its element, \p body its other children.
inline std::string DescribeFeature(const std::string& kind, const std::string& name, const std::string& body) {
    return "<" + kind + " Name=\"" + name + "\">\n  <ToolTip>Sets the " + name + " of the camera.</ToolTip>\n" +
           "  <Description>Sets the " + name + " of the camera. It takes effect with the next image.</Description>\n" +
           "  <DisplayName>" + name + "</DisplayName>\n  <Visibility>Expert</Visibility>\n  " + body + "\n</" + kind +
           ">\n";
}

/// The XML of the entries Entry0 = 0, Entry1 = 1 and so on.
inline std::string DescribeEntries(int count) {
    std::string entries;
    for (int i = 0; i < count; ++i) {
        const std::string number = std::to_string(i);
        entries += "<EnumEntry Name=\"Entry" + number + "\"><Value>" + number + "</Value></EnumEntry>";
    }
    return entries;
}

/// A whole description of the features Feature0, Feature1 and so on, in a camera's mix of kinds. Feature0 is an
/// integer.
inline std::string GenerateDescription(int featureCount) {
    const struct {
        std::string kind;
        std::string body;
    } mix[] = {
        {"Integer", "<pIsLocked>Locked</pIsLocked><Value>64</Value><Min>16</Min><Max>4096</Max><Inc>4</Inc>"},
        {"Float", "<Value>1.5</Value><Min>0</Min><Max>24</Max><Unit>dB</Unit>"},
        {"Enumeration", DescribeEntries(4) + "<Value>0</Value>"},
        {"Boolean", "<pIsLocked>Locked</pIsLocked><Value>true</Value>"},
        {"IntReg", "<Address>0x100</Address><Length>4</Length><AccessMode>RW</AccessMode><pPort>Device</pPort>"},
        {"IntSwissKnife", "<pVariable Name=\"W\">Feature0</pVariable><Formula>(W + 3) / 4 * 4</Formula>"},
        {"Command", "<pValue>Trigger</pValue><CommandValue>1</CommandValue>"},
        {"String", "<Value>text</Value>"},
    };
    std::string nodes = R"(<Port Name="Device"/><Integer Name="Locked"><Value>0</Value></Integer>
<Integer Name="Trigger"><Value>0</Value></Integer>
)";
    for (int i = 0; i < featureCount; ++i) {
        const auto& feature = mix[static_cast<size_t>(i) % std::size(mix)];
        nodes += DescribeFeature(feature.kind, "Feature" + std::to_string(i), feature.body);
    }
    return MakeDescription(nodes);
}

}  // namespace Kovra::Test
