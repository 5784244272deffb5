#include <string>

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

    mutable int lookups = 0;

private:
    INodeMap& m_nodes;
};

TEST(NodeMap, ACStringFindsWhatThePreparedNameFinds) {
    const Nodes nodes("<Integer Name='Width'/><Integer Name='WidthMax'/><Integer Name='" + kLongName + "'/>");
    const INodeMap& map = *nodes.map;
    ForeignNodeMap foreign(*nodes.map);
    const INodeMap& foreignMap = foreign;
    for (const char* name : {"Width", "WidthMax", "Wid", "width", "Height", "", kLongName.c_str()}) {
        EXPECT_EQ(map.GetNode(name), map.GetNode(gcstring(name))) << name;
        EXPECT_EQ(foreignMap.GetNode(name), map.GetNode(gcstring(name))) << name;
    }
    EXPECT_NE(map.GetNode("WidthMax"), nullptr);
    EXPECT_EQ(map.GetNode(nullptr), nullptr);
    EXPECT_EQ(foreign.lookups, 7);
}

TEST(NodeMap, ACStringIsNotCopied) {
    const Nodes nodes("<Integer Name='" + kLongName + "'/>");
    const AllocationCounter allocations;
    EXPECT_NE(nodes.map->GetNode(kLongName.c_str()), nullptr);
    EXPECT_EQ(allocations.Count(), 0U);
}

}  // namespace
}  // namespace Kovra::Test
