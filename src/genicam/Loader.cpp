#include "genicam/Loader.h"

#include <algorithm>
#include <cstdint>
#include <memory_resource>
#include <string>
#include <vector>

#include "genicam/BooleanNode.h"
#include "genicam/CategoryNode.h"
#include "genicam/CommandNode.h"
#include "genicam/ElementText.h"
#include "genicam/EnumerationNode.h"
#include "genicam/Property.h"
#include "genicam/ReferenceCheck.h"
#include "genicam/RegisterNodes.h"
#include "genicam/SwissKnifeNode.h"
#include "genicam/XmlReader.h"

namespace GenApi {
namespace {

using MakeNode = BaseNode& (*)(NodeGraph&, std::string_view);

template <class Kind>
BaseNode& Make(NodeGraph& graph, std::string_view name) {
    return graph.Make<Kind>(name);
}

constexpr GenICam::Keyword<MakeNode> kKinds[] = {
    {"Integer", Make<PlainNumber<IntegerNode, int64_t>>},
    {"Float", Make<PlainNumber<FloatNode, double>>},
    {"Enumeration", Make<EnumerationNode>},
    {"Boolean", Make<BooleanNode>},
    {"Command", Make<CommandNode>},
    {"String", Make<PlainString>},
    {"IntReg", Make<IntRegNode>},
    {"FloatReg", Make<FloatRegNode>},
    {"StringReg", Make<StringRegNode>},
    {"Register", Make<RawRegisterNode>},
    {"IntSwissKnife", Make<SwissKnifeNode>},
    {"Category", Make<CategoryNode>},
    {"Port", Make<PortNode>},
};

// Each node names itself in an attribute Name, so counting those foresees the nodes, and a large map lies in one block
// that the allocator keeps for the next load. The count is held to a part of the text's length, so that a text that
// names much, in comments say, cannot make room for more than its own bytes; beyond that, the room grows.
size_t ExpectedNodeCount(std::string_view xml) {
    constexpr std::string_view kName = "Name=";
    size_t count = 0;
    for (size_t at = xml.find(kName); at != xml.npos; at = xml.find(kName, at + kName.size())) {
        ++count;
    }
    return std::min(count, xml.size() / 512);
}

std::string_view Find(std::span<const XmlAttribute> attributes, std::string_view name) {
    const auto found = std::ranges::find(attributes, name, &XmlAttribute::name);
    return found != attributes.end() ? found->value : std::string_view();
}

/// Makes each node as its element begins and sets its properties aside. Only once all nodes exist does it
/// configure any, so that a reference may point forwards.
class Loader final : public XmlHandler {
public:
    explicit Loader(NodeGraph& graph) : m_graph(graph) {}

    void Load(std::string_view xml) {
        m_graph.Reserve(ExpectedNodeCount(xml));
        XmlReader reader;  // holds the names of the properties
        m_reader = &reader;
        reader.Read(xml, *this);
        if (!m_sawRoot) {
            RefuseRoot();
        }
        ReferenceCheck check(m_graph.Nodes().size());
        for (const auto& node : m_graph.Nodes()) {
            Configure(*node, check);
        }
        for (const auto& node : m_graph.Nodes()) {
            check.Check(*node);
            node->LinkInvalidators();
            node->Complete();
        }
        m_graph.Seal();
    }

private:
    /// What an open element is to the description.
    enum class Role : uint8_t { Nodes, Node, Enumeration, Property, Inner };

    static constexpr uint32_t kNone = UINT32_MAX;

    struct Open {
        Role role;
        uint32_t node;  // of a node, an enumeration or a property
    };

    /// A property in a list of those of one node, in their order.
    struct Kept {
        PropertyElement element;
        uint32_t next = kNone;
    };

    struct PropertyList {
        uint32_t first = kNone;
        uint32_t last = kNone;
    };

    void StartElement(std::string_view name, std::span<const XmlAttribute> attributes) override {
        if (m_open.empty()) {
            EnterRoot(name);
            return;
        }
        m_text.Interrupt();
        const Open parent = m_open.back();
        switch (parent.role) {
            case Role::Nodes:
                if (name == "Group") {
                    m_open.push_back({Role::Nodes, kNone});
                } else {
                    MakeNode(name, attributes);
                }
                break;
            case Role::Enumeration:
                if (name == "EnumEntry") {
                    AddProperty(parent.node, name, attributes);
                    MakeEntry(parent.node, attributes);
                    break;
                }
                [[fallthrough]];
            case Role::Node:
                AddProperty(parent.node, name, attributes);
                m_open.push_back({Role::Property, parent.node});
                m_text.Begin();
                break;
            case Role::Property:
            case Role::Inner: m_open.push_back({Role::Inner, kNone}); break;
        }
    }

    void EndElement() override {
        if (m_open.back().role == Role::Property) {
            KeepText(m_properties.back().element);
        }
        m_open.pop_back();
    }

    void Text(std::string_view text) override { m_text.Add(text); }
    void CData(std::string_view text) override { m_text.AddCData(text); }
    void Comment() override { m_text.Pass(); }
    void Instruction() override { m_text.Interrupt(); }

    void EnterRoot(std::string_view name) {
        m_sawRoot = true;
        if (name != "RegisterDescription") {
            RefuseRoot();
        }
        m_open.push_back({Role::Nodes, kNone});
    }

    [[noreturn]] static void RefuseRoot() {
        GENICAM_THROW(RuntimeException, "The root element of the description is not RegisterDescription.");
    }

    std::string_view NameOf(std::string_view element, std::span<const XmlAttribute> attributes) const {
        const std::string_view name = Find(attributes, "Name");
        if (name.empty()) {
            GENICAM_THROW(RuntimeException, "The %s in line %d of the description has no Name.",
                          std::string(element).c_str(), m_reader->LineOfTag());
        }
        return name;
    }

    void MakeNode(std::string_view kind, std::span<const XmlAttribute> attributes) {
        const std::optional<GenApi::MakeNode> make = GenICam::ParseKeyword(kind, kKinds);
        if (!make) {
            GENICAM_THROW(RuntimeException, "The kind %s of node '%s' in line %d is not supported.",
                          std::string(kind).c_str(), std::string(Find(attributes, "Name")).c_str(),
                          m_reader->LineOfTag());
        }
        const BaseNode& node = Added((*make)(m_graph, m_graph.Keep(NameOf(kind, attributes))));
        m_open.push_back({kind == "Enumeration" ? Role::Enumeration : Role::Node, static_cast<uint32_t>(node.Index())});
    }

    /// Many enumerations have an entry "Off", so an entry's node is named after both, unless it already is.
    void MakeEntry(uint32_t enumerationIndex, std::span<const XmlAttribute> attributes) {
        auto& enumeration = static_cast<EnumerationNode&>(*m_graph.Nodes()[enumerationIndex]);
        m_entryName.assign("EnumEntry_").append(enumeration.Name()).append("_");
        const size_t prefixLength = m_entryName.size();
        const std::string_view given = NameOf("EnumEntry", attributes);
        m_entryName += given.substr(given.starts_with(m_entryName) ? prefixLength : 0);
        const std::string_view name = m_graph.Keep(m_entryName);
        auto& entry = Added(m_graph.Make<EnumEntryNode>(name, name.substr(prefixLength)));
        enumeration.AddEntry(entry);
        m_open.push_back({Role::Node, static_cast<uint32_t>(entry.Index())});
    }

    template <class Kind>
    Kind& Added(Kind& node) {
        m_lists.emplace_back();
        return node;
    }

    void AddProperty(uint32_t node, std::string_view name, std::span<const XmlAttribute> attributes) {
        const auto index = static_cast<uint32_t>(m_properties.size());
        m_properties.push_back({{name, {}, KeepAttributes(attributes)}});
        PropertyList& list = m_lists[node];
        (list.first == kNone ? list.first : m_properties[list.last].next) = index;
        list.last = index;
    }

    std::span<const XmlAttribute> KeepAttributes(std::span<const XmlAttribute> attributes) {
        if (attributes.empty()) {
            return {};
        }
        std::pmr::polymorphic_allocator<XmlAttribute> allocate(&m_store);
        XmlAttribute* const kept = allocate.allocate(attributes.size());
        for (size_t i = 0; i < attributes.size(); ++i) {
            kept[i] = {attributes[i].name, KeepText(attributes[i].value)};
        }
        return {kept, attributes.size()};
    }

    void KeepText(PropertyElement& element) { element.text = KeepText(m_text.Result()); }

    std::string_view KeepText(std::string_view text) {
        if (text.empty()) {
            return {};
        }
        auto* const copy = static_cast<char*>(m_store.allocate(text.size(), 1));
        return {copy, text.copy(copy, text.size())};
    }

    void Configure(BaseNode& node, ReferenceCheck& check) {
        for (uint32_t i = m_lists[node.Index()].first; i != kNone; i = m_properties[i].next) {
            const Property property(m_properties[i].element, node, check);
            if (!node.Configure(property)) {
                node.Refuse("its property %s is not supported", property.Name());
            }
        }
    }

    NodeGraph& m_graph;
    const XmlReader* m_reader = nullptr;  // during the parse
    bool m_sawRoot = false;
    std::vector<Open> m_open;
    std::vector<PropertyList> m_lists;  // one for each node
    std::vector<Kept> m_properties;
    std::pmr::monotonic_buffer_resource m_store;  // the texts and attributes of the properties
    ElementText m_text;
    std::string m_entryName;
};

}  // namespace

void LoadDescription(std::string_view xml, NodeGraph& graph) { Loader(graph).Load(xml); }

}  // namespace GenApi
