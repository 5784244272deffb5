#pragma once

#include <string>
#include <string_view>

#include <gmock/gmock.h>

#include <genicam/GenICam.h>

#include "support/MemoryPort.h"
#include "support/NodeMaps.h"
#include "support/Throws.h"

namespace Kovra::Test {

using namespace GenApi;
using testing::ElementsAre;

/// A map whose nodes are reached by name and type.
class Nodes {
public:
    explicit Nodes(std::string_view xml) : map(MakeNodeMap(xml)) {}

    template <class Interface>
    Interface& As(const char* name) const {
        return *CPointer<Interface>(map->GetNode(name));
    }
    INode& Node(const char* name) const { return As<INode>(name); }
    IValue& Value(const char* name) const { return As<IValue>(name); }
    IInteger& Integer(const char* name) const { return As<IInteger>(name); }

    NodeMapPtr map;
};

/// The XML of a writable register at address 0 of the port "Device".
inline std::string Reg(const std::string& kind, const std::string& name, int length, const std::string& more = "") {
    return "<" + kind + " Name='" + name + "'><Length>" + std::to_string(length) +
           "</Length><AccessMode>RW</AccessMode><pPort>Device</pPort>" + more + "</" + kind + ">";
}

/// Nodes beside the port "Device", which is connected to memory.
class DeviceNodes : public Nodes {
public:
    explicit DeviceNodes(const std::string& xml) : Nodes("<Port Name='Device'/>" + xml) {
        map->Connect(&port, "Device");
    }

    MemoryPort port;
};

}  // namespace Kovra::Test
