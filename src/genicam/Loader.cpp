#include "genicam/Loader.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <memory_resource>
#include <new>
#include <string>
#include <tuple>
#include <vector>

#include "genicam/BooleanNode.h"
#include "genicam/CategoryNode.h"
#include "genicam/CommandNode.h"
#include "genicam/ConverterNode.h"
#include "genicam/ElementText.h"
#include "genicam/EnumerationNode.h"
#include "genicam/Property.h"
#include "genicam/ReferenceCheck.h"
#include "genicam/RegisterNodes.h"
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
    {"MaskedIntReg", Make<MaskedIntRegNode>},
    {"FloatReg", Make<FloatRegNode>},
    {"StringReg", Make<StringRegNode>},
    {"Register", Make<RawRegisterNode>},
    {"IntSwissKnife", Make<IntSwissKnifeNode>},
    {"SwissKnife", Make<SwissKnifeNode>},
    {"IntConverter", Make<IntConverterNode>},
    {"Converter", Make<ConverterNode>},
    {"Category", Make<CategoryNode>},
    {"Port", Make<PortNode>},
};

// Each node names itself in an attribute Name, so counting those foresees the nodes, and a large map lies in one block
// that the allocator keeps for the next load. A map that outgrew its room would instead free a row of blocks at its
// end, which the allocator gives back to the system, to fault them in again on the next load.
// The count is held to one node for each 32 bytes of text, denser than descriptions come: an integer with its value
// takes more than 40. So a text that names much without making nodes, in comments say, sets aside no more than a
// description of nodes of its length would take. Nor is room set aside for more nodes than descriptions of cameras
// hold by far, so that a huge text of that kind cannot fail for want of room that it would never fill.
size_t ExpectedNodeCount(std::string_view xml) {
    constexpr std::string_view kName = "Name=";
    constexpr size_t kFewestBytesPerNode = 32;
    constexpr size_t kMostNodes = size_t{1} << 17;
    size_t count = 0;
    for (size_t at = xml.find(kName); at != xml.npos && count < kMostNodes; at = xml.find(kName, at + kName.size())) {
        ++count;
    }
    return std::min(count, xml.size() / kFewestBytesPerNode);
}

std::string_view Find(std::span<const XmlAttribute> attributes, std::string_view name) {
    const auto found = std::ranges::find(attributes, name, &XmlAttribute::name);
    return found != attributes.end() ? found->value : std::string_view();
}

/// Makes each node as its element begins and sets its properties aside. Only once all nodes exist does it
/// configure any, so that a reference may point forwards.
class Loader final : public XmlHandler, ElementLines {
public:
    explicit Loader(NodeGraph& graph) : m_graph(graph) {}

    void Load(std::string_view xml) {
        m_xml = xml;
        const size_t expected = ExpectedNodeCount(xml);
        m_graph.Reserve(expected);
        m_lists.reserve(expected);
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
        LinkSharedRegisters();
        for (const auto& node : m_graph.Nodes()) {
            check.Check(*node);
            node->LinkInvalidators();
            node->Complete();
        }
        m_graph.Seal();
    }

private:
    /// What an open element is to the description. A StructReg is no node: its properties are those of each entry.
    enum class Role : uint8_t { Nodes, Node, Enumeration, Struct, Property, Inner };

    static constexpr uint32_t kNone = UINT32_MAX;

    struct Open {
        Role role;
        uint32_t node;  // of a node, an enumeration or a property; of a StructReg, its list in m_structs
    };

    /// A property in a list of those of one node, in their order.
    struct Kept {
        PropertyElement element;
        Kept* next = nullptr;
    };

    struct PropertyList {
        Kept* first = nullptr;
        Kept* last = nullptr;
        uint32_t shared = kNone;  // the StructReg of an entry, whose properties come first
    };

    struct Struct {
        PropertyList properties;
        std::vector<uint32_t> entries;
    };

    void StartElement(std::string_view name, std::span<const XmlAttribute> attributes) override {
        ++m_elementCount;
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
                } else if (name == "StructReg") {
                    m_open.push_back({Role::Struct, static_cast<uint32_t>(m_structs.size())});
                    m_structs.emplace_back();
                } else {
                    MakeNode(name, attributes);
                }
                break;
            case Role::Struct:
                if (name == "StructEntry") {
                    MakeNode("MaskedIntReg", attributes, "StructEntry");
                    m_lists[m_open.back().node].shared = parent.node;
                    m_structs[parent.node].entries.push_back(m_open.back().node);
                } else {
                    AddProperty(m_structs[parent.node].properties, name, attributes);
                    OpenProperty(name, attributes, kNone);
                }
                break;
            case Role::Enumeration:
                if (name == "EnumEntry") {
                    AddProperty(m_lists[parent.node], name, attributes);
                    MakeEntry(parent.node, attributes);
                    break;
                }
                [[fallthrough]];
            case Role::Node:
                AddProperty(m_lists[parent.node], name, attributes);
                OpenProperty(name, attributes, parent.node);
                break;
            case Role::Property:
                // Only a vendor's extension holds elements; anywhere else one would be misread as text.
                if (const std::string_view property = m_lastProperty->element.name; property != "Extension") {
                    GENICAM_THROW(RuntimeException,
                                  "The element %s in line %d, inside the property %s, is not supported.",
                                  std::string(name).c_str(), m_reader->LineOfTag(), property.data());
                }
                [[fallthrough]];
            case Role::Inner: m_open.push_back({Role::Inner, kNone}); break;
        }
    }

    void EndElement() override {
        if (m_open.back().role == Role::Property) {
            KeepText(m_lastProperty->element);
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

    void OpenProperty(std::string_view name, std::span<const XmlAttribute> attributes, uint32_t node) {
        // A formula that gives part of a register's address is a node of its own, named by the property.
        if (name == "IntSwissKnife") {
            MakeNode(name, attributes);
            return;
        }
        m_open.push_back({Role::Property, node});
        m_text.Begin();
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

    /// \p element is the kind, unless the element stands for one.
    void MakeNode(std::string_view kind, std::span<const XmlAttribute> attributes, std::string_view element = {}) {
        const std::optional<GenApi::MakeNode> make = GenICam::ParseKeyword(kind, kKinds);
        if (!make) {
            GENICAM_THROW(RuntimeException, "The kind %s of node '%s' in line %d is not supported.",
                          std::string(kind).c_str(), std::string(Find(attributes, "Name")).c_str(),
                          m_reader->LineOfTag());
        }
        BaseNode& node = Added((*make)(m_graph, m_graph.Keep(NameOf(element.empty() ? kind : element, attributes))));
        if (kind == "MaskedIntReg" && element.empty()) {
            m_ownMasked.push_back(&static_cast<MaskedIntRegNode&>(node));
        }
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

    void AddProperty(PropertyList& list, std::string_view name, std::span<const XmlAttribute> attributes) {
        Kept* const kept = new (m_store.allocate(sizeof(Kept), alignof(Kept)))
            Kept{{name, {}, KeepAttributes(attributes), m_elementCount - 1}};
        (list.first == nullptr ? list.first : list.last->next) = kept;
        list.last = kept;
        m_lastProperty = kept;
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

    /// The entries of a StructReg share its register: a write of one changes them all. So do masked registers of one
    /// place, which a description need not link. A ring of links reaches them all as well, as a change spreads along
    /// every link, and grows with their number alone.
    void LinkSharedRegisters() {
        std::vector<BaseNode*> ring;
        for (const Struct& shared : m_structs) {
            ring.clear();
            for (const uint32_t entry : shared.entries) {
                ring.push_back(m_graph.Nodes()[entry]);
            }
            LinkInRing(ring);
        }
        std::vector<std::tuple<const PortNode*, int64_t, BaseNode*>> places;
        for (MaskedIntRegNode* const masked : m_ownMasked) {
            if (const auto place = masked->FixedPlace()) {
                places.emplace_back(place->first, place->second, masked);
            }
        }
        std::ranges::sort(places);
        for (auto first = places.begin(); first != places.end();) {
            const auto last = std::find_if(first, places.end(), [&](const auto& place) {
                return std::get<0>(place) != std::get<0>(*first) || std::get<1>(place) != std::get<1>(*first);
            });
            ring.clear();
            std::transform(first, last, std::back_inserter(ring), [](const auto& place) { return std::get<2>(place); });
            LinkInRing(ring);
            first = last;
        }
    }

    static void LinkInRing(const std::vector<BaseNode*>& nodes) {
        for (size_t i = 0; nodes.size() > 1 && i < nodes.size(); ++i) {
            nodes[i]->AddDependant(*nodes[(i + 1) % nodes.size()]);
        }
    }

    void Configure(BaseNode& node, ReferenceCheck& check) {
        const PropertyList& list = m_lists[node.Index()];
        if (list.shared != kNone) {
            Configure(node, m_structs[list.shared].properties, check);
        }
        Configure(node, list, check);
    }

    void Configure(BaseNode& node, const PropertyList& list, ReferenceCheck& check) {
        for (const Kept* kept = list.first; kept != nullptr; kept = kept->next) {
            const Property property(kept->element, node, check, *this);
            if (!node.Configure(property)) {
                node.Refuse("its property %s in line %d is not supported", property.Name(), property.Line());
            }
        }
    }

    /// Reads the description once more: the lines of all elements would cost every load a good part of its time.
    int LineOf(uint32_t ordinal) const override {
        class Finder final : public XmlHandler {
        public:
            Finder(const XmlReader& reader, uint32_t ordinal) : m_reader(reader), m_ordinal(ordinal) {}

            void StartElement(std::string_view, std::span<const XmlAttribute>) override {
                if (m_count++ == m_ordinal) {
                    line = m_reader.LineOfTag();
                }
            }
            void EndElement() override {}
            void Text(std::string_view) override {}
            void CData(std::string_view) override {}
            void Comment() override {}
            void Instruction() override {}

            int line = 0;

        private:
            const XmlReader& m_reader;
            uint32_t m_ordinal;
            uint32_t m_count = 0;
        };
        XmlReader reader;
        Finder finder(reader, ordinal);
        reader.Read(m_xml, finder);
        return finder.line;
    }

    NodeGraph& m_graph;
    std::string_view m_xml;
    uint32_t m_elementCount = 0;
    const XmlReader* m_reader = nullptr;  // during the parse
    bool m_sawRoot = false;
    std::vector<Open> m_open;
    std::vector<PropertyList> m_lists;  // one for each node
    std::vector<Struct> m_structs;
    // The masked registers that are no entry of a StructReg, noted as they are made: asking every node of a large map
    // whether it is one would cost a good part of the load.
    std::vector<MaskedIntRegNode*> m_ownMasked;
    // The properties, their texts and their attributes. A list grows in place: a vector of them would, at each step of
    // its growth, copy them all and hold both copies.
    std::pmr::monotonic_buffer_resource m_store;
    Kept* m_lastProperty = nullptr;
    ElementText m_text;
    std::string m_entryName;
};

}  // namespace

void LoadDescription(std::string_view xml, NodeGraph& graph) { Loader(graph).Load(xml); }

}  // namespace GenApi
