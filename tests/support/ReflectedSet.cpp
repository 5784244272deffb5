/*
 * Collects the members and enumerations of a set and writes the XML of nodes to match them. Both
 * Add methods must have run before NodesXml, which covers only what they recorded. Enumerations
 * are written from their own list, because their nodes need the entries as well.
 */
#include "support/ReflectedSet.h"

#include <map>

namespace Kovra::Test {
namespace {

std::string Element(const std::string& tag, const char* name, const std::string& content) {
    return "<" + tag + " Name=\"" + name + "\">" + content + "</" + tag + ">\n";
}

std::string EnumerationXml(const ReflectedSet::Enumeration& enumeration) {
    constexpr int kFirstNumber = 1000;
    // Counts down from 1000, so constant 3 becomes 997. Only a constant of 500 would keep its own
    // number.
    const auto number = [](int value) { return "<Value>" + std::to_string(kFirstNumber - value) + "</Value>"; };
    std::string entries;
    for (const ReflectedSet::Constant& constant : enumeration.constants) {
        entries += Element("EnumEntry", constant.entry, number(constant.value));
    }
    // The node's own value is 1000, which selects the entry whose constant is 0.
    return Element("Enumeration", enumeration.name, entries + number(0));
}

}  // namespace

void ReflectedSet::AddMember(const char* name, const char* kind, IValueEx& parameter) {
    // Keeps the pointers without copying what they point to, so the names and the parameter must
    // outlive their use here.
    m_members.push_back({name, kind, &parameter});
}

void ReflectedSet::AddEnumeration(const char* name, std::initializer_list<Constant> constants, void* parameter,
                                  int (*get)(void*), void (*set)(void*, int)) {
    m_enumerations.push_back({name, constants, parameter, get, set});
}

std::string ReflectedSet::NodesXml() const {
    struct Node {
        const char* tag;
        const char* content;
    };
    const std::map<std::string_view, Node> nodeOfKind = {
        {"integer", {"Integer", "<Value>0</Value>"}},
        {"float", {"Float", "<Value>0</Value>"}},
        {"boolean", {"Boolean", "<Value>0</Value>"}},
        {"command", {"Command", "<Value>0</Value><CommandValue>1</CommandValue>"}},
        {"string", {"String", "<Value>text</Value>"}},
        {"array", {"Register", "<Address>0</Address><Length>4</Length><AccessMode>RW</AccessMode><pPort>Port</pPort>"}},
    };
    // The register nodes of kind "array" refer to this port by name.
    std::string xml = Element("Port", "Port", "");
    for (const Member& member : m_members) {
        if (member.kind != "enumeration") {
            // A kind missing from the table throws std::out_of_range.
            const Node& node = nodeOfKind.at(member.kind);
            xml += Element(node.tag, member.name, node.content);
        }
    }
    for (const Enumeration& enumeration : m_enumerations) {
        xml += EnumerationXml(enumeration);
    }
    return xml;
}

}  // namespace Kovra::Test
