/*
 * Checks that a node map finds the same node by C string as by a prepared gcstring, and that
 * InterfaceOf answers as dynamic_cast does. Small XML descriptions become maps through Nodes, and
 * results are compared as pointers, so identity counts. ForeignNodeMap forwards to a real map and
 * counts lookups, which shows that a C string still reaches a map that knows only the prepared
 * form.
 */
#include <array>
#include <string>
#include <tuple>

#include "Fixtures.h"
#include "support/AllocationCounter.h"

namespace Kovra::Test {
namespace {

// Longer than a text can hold without allocating, so that a copy of it would show.
const std::string kLongName = "Feature" + std::string(80, 'x');

/// Answers only by a prepared name, as a map of another library may.
class ForeignNodeMap : public INodeMap {
public:
    explicit ForeignNodeMap(INodeMap& nodes) : m_nodes(nodes) {}

    INode* GetNode(const gcstring& name) const override {
        ++lookups;
        return m_nodes.GetNode(name);
    }
    void GetNodes(node_vector& nodes) const override { m_nodes.GetNodes(nodes); }
    bool Connect(IPort* port, const gcstring& name) override { return m_nodes.Connect(port, name); }
    gcstring GetDeviceName() const override { return m_nodes.GetDeviceName(); }
    CLock& GetLock() const override { return m_nodes.GetLock(); }

    // Mutable because GetNode is const and still has to count.
    mutable int lookups = 0;

private:
    INodeMap& m_nodes;
};

TEST(NodeMap, ACStringFindsWhatThePreparedNameFinds) {
    const Nodes nodes("<Integer Name='Width'/><Integer Name='WidthMax'/><Integer Name='" + kLongName + "'/>");
    const INodeMap& map = *nodes.map;
    ForeignNodeMap foreign(*nodes.map);
    // The override in ForeignNodeMap hides other overloads of GetNode, so the C string has to go
    // in through the base interface.
    const INodeMap& foreignMap = foreign;
    for (const char* name : {"Width", "WidthMax", "Wid", "width", "Height", "", kLongName.c_str()}) {
        EXPECT_EQ(map.GetNode(name), map.GetNode(gcstring(name))) << name;
        EXPECT_EQ(foreignMap.GetNode(name), map.GetNode(gcstring(name))) << name;
    }
    // Two null results would also compare equal in the loop, so one hit is required outright.
    EXPECT_NE(map.GetNode("WidthMax"), nullptr);
    EXPECT_EQ(map.GetNode(nullptr), nullptr);
    // One lookup for each of the seven names; the calls on map bypass the wrapper and do not
    // count.
    EXPECT_EQ(foreign.lookups, 7);
}

TEST(NodeMap, ACStringIsNotCopied) {
    const Nodes nodes("<Integer Name='" + kLongName + "'/>");
    // Starts after the map is built, so that only the lookup is counted.
    const AllocationCounter allocations;
    EXPECT_NE(nodes.map->GetNode(kLongName.c_str()), nullptr);
    EXPECT_EQ(allocations.Count(), 0U);
}

template <class... Interface>
void ExpectInterfacesAsCast(INode* node) {
    // Both tuples hold one pointer per interface, null where the node lacks it, so a wrong yes and
    // a wrong no both show.
    const auto fast = std::make_tuple(InterfaceOf<Interface>(node)...);
    const auto cast = std::make_tuple(dynamic_cast<Interface*>(node)...);
    EXPECT_EQ(fast, cast) << node->GetName();
}

TEST(Node, AnswersItsInterfacesAsACastDoes) {
    const Nodes nodes(R"(
        <Category Name="Root"><pFeature>Width</pFeature></Category>
        <Integer Name="Width"><Value>64</Value></Integer>
        <Float Name="Gain"><pValue>Width</pValue></Float>
        <IntSwissKnife Name="Half"><pVariable Name="W">Width</pVariable><Formula>W / 2</Formula></IntSwissKnife>
        <Boolean Name="Reverse"><pValue>Width</pValue></Boolean>
        <Command Name="Start"><pValue>Width</pValue><CommandValue>1</CommandValue></Command>
        <Enumeration Name="Mode"><EnumEntry Name="On"><Value>64</Value></EnumEntry><pValue>Width</pValue></Enumeration>
        <String Name="Label"><Value>text</Value></String>
        <Port Name="Device"/>)" +
                      Reg("Register", "Lut", 4) + Reg("IntReg", "Offset", 4) + Reg("FloatReg", "Exposure", 8) +
                      Reg("StringReg", "Serial", 16));
    node_vector all;
    nodes.map->GetNodes(all);
    // Nine top-level elements, the EnumEntry inside Mode, which is a node too, and four registers.
    ASSERT_EQ(all.size(), 14U);
    for (INode* node : all) {
        ExpectInterfacesAsCast<IValue, IInteger, IFloat, IEnumeration, IBoolean, ICommand, IString, IRegister>(node);
    }
    EXPECT_EQ(InterfaceOf<IValue>(nullptr), nullptr);
}

}  // namespace
}  // namespace Kovra::Test
