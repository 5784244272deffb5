#include "genicam/Loader.h"

#include <tinyxml2.h>

#include "genicam/BooleanNode.h"
#include "genicam/CategoryNode.h"
#include "genicam/CommandNode.h"
#include "genicam/EnumerationNode.h"
#include "genicam/ReferenceCheck.h"
#include "genicam/RegisterNodes.h"
#include "genicam/SwissKnifeNode.h"

namespace GenApi {
namespace {

using tinyxml2::XMLElement;
using MakeNode = std::unique_ptr<BaseNode> (*)(NodeGraph&, std::string_view);

template <class Kind>
std::unique_ptr<BaseNode> Make(NodeGraph& graph, std::string_view name) {
    return std::make_unique<Kind>(graph, name);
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

template <class Visitor>
void ForEachChild(const XMLElement& parent, const Visitor& visit) {
    for (const XMLElement* child = parent.FirstChildElement(); child != nullptr; child = child->NextSiblingElement()) {
        visit(*child);
    }
}

std::string_view NameOf(const XMLElement& element) {
    const char* const name = element.Attribute("Name");
    if (name == nullptr || *name == '\0') {
        GENICAM_THROW(RuntimeException, "The %s in line %d of the description has no Name.", element.Name(),
                      element.GetLineNum());
    }
    return name;
}

/// Makes all nodes before it configures any, so that a reference may point forwards.
class Loader {
public:
    explicit Loader(NodeGraph& graph) : m_graph(graph) {}

    void Load(const XMLElement& root) {
        MakeNodes(root);
        ReferenceCheck check(m_elements.size());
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
    /// The parser's own limit on nesting bounds the recursion.
    void MakeNodes(const XMLElement& parent) {
        ForEachChild(parent, [&](const XMLElement& element) {
            const std::string_view kind = element.Name();
            if (kind == "Group") {
                MakeNodes(element);
                return;
            }
            const std::optional<MakeNode> make = GenICam::ParseKeyword(kind, kKinds);
            if (!make) {
                const char* const name = element.Attribute("Name");
                GENICAM_THROW(RuntimeException, "The kind %s of node '%s' in line %d is not supported.", element.Name(),
                              name != nullptr ? name : "", element.GetLineNum());
            }
            BaseNode& node = Add((*make)(m_graph, m_graph.Keep(NameOf(element))), element);
            if (kind == "Enumeration") {
                MakeEntries(static_cast<EnumerationNode&>(node), element);
            }
        });
    }

    /// Many enumerations have an entry "Off", so an entry's node is named after both, unless it already is.
    void MakeEntries(EnumerationNode& enumeration, const XMLElement& parent) {
        m_entryName.assign("EnumEntry_").append(enumeration.Name()).append("_");
        const size_t prefixLength = m_entryName.size();
        for (const XMLElement* element = parent.FirstChildElement("EnumEntry"); element != nullptr;
             element = element->NextSiblingElement("EnumEntry")) {
            m_entryName.resize(prefixLength);
            const std::string_view given = NameOf(*element);
            m_entryName += given.substr(given.starts_with(m_entryName) ? prefixLength : 0);
            const std::string_view name = m_graph.Keep(m_entryName);
            enumeration.AddEntry(
                Add(std::make_unique<EnumEntryNode>(m_graph, name, name.substr(prefixLength)), *element));
        }
    }

    template <class Kind>
    Kind& Add(std::unique_ptr<Kind> node, const XMLElement& element) {
        Kind& added = *node;
        m_graph.Add(std::move(node));
        m_elements.push_back(&element);
        return added;
    }

    void Configure(BaseNode& node, ReferenceCheck& check) {
        ForEachChild(*m_elements[node.Index()], [&](const XMLElement& element) {
            const Property property(element, node, check);
            if (!node.Configure(property)) {
                node.Refuse("its property %s is not supported", property.Name());
            }
        });
    }

    NodeGraph& m_graph;
    std::vector<const XMLElement*> m_elements;  // one for each node
    std::string m_entryName;
};

}  // namespace

void LoadDescription(std::string_view xml, NodeGraph& graph) {
    tinyxml2::XMLDocument document;
    if (document.Parse(xml.data(), xml.size()) != tinyxml2::XML_SUCCESS) {
        GENICAM_THROW(RuntimeException, "The description is not well-formed XML: %s", document.ErrorStr());
    }
    const XMLElement* const root = document.RootElement();
    if (root == nullptr || std::string_view(root->Name()) != "RegisterDescription") {
        GENICAM_THROW(RuntimeException, "The root element of the description is not RegisterDescription.");
    }
    Loader(graph).Load(*root);
}

}  // namespace GenApi
