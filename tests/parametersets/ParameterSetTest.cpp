// What all sets have in common, shown on a small one.

#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <genicam/GenICam.h>
#include <kovra/parametersets/InstantCameraParams.h>
#include <kovra/parametersets/UniversalCameraParams.h>
#include <kovra/parametersets/VideoWriterParams.h>

#include "support/AllocationCounter.h"
#include "support/ClientSet.h"
#include "support/NodeMaps.h"
#include "support/Throws.h"

namespace Kovra::Test {
namespace {

using namespace Dravek_VideoWriterParams;
using GenICam::AccessException;
using WriterSet = ClientSet<CVideoWriterParams_Params_v12_0_0>;

static_assert(!std::is_copy_constructible_v<WriterSet> && !std::is_copy_assignable_v<WriterSet>);
static_assert(!std::is_destructible_v<CVideoWriterParams_Params_v12_0_0>, "only a derived class may end a set");
static_assert(!std::is_destructible_v<Dravek_InstantCameraParams::CInstantCameraParams_Params>);
// The sum leaves no room for a vtable pointer, so a virtual function in a set would break this
// assertion, as would a tenth feature.
static_assert(sizeof(WriterSet) == (1 + 9) * sizeof(void*), "the block's pointer and a reference for each feature");
static_assert(std::is_same_v<std::underlying_type_t<CompressionModeEnums>, int>);

// The numbers differ from the set's constants, which follow the alphabet: Bitrate is 0 and Quality
// 1 there, but 1 and 0 here. Translation therefore has to go by name. Lossless has no constant in
// the set at all.
constexpr const char* kCompressionMode = R"(
    <Enumeration Name="CompressionMode">
        <EnumEntry Name="Quality"><Value>0</Value></EnumEntry>
        <EnumEntry Name="Bitrate"><Value>1</Value></EnumEntry>
        <EnumEntry Name="Lossless"><Value>2</Value></EnumEntry>
        <Value>0</Value>
    </Enumeration>)";

/// Notes the names that are looked up in another map, and throws at one of them.
class FailingNodeMap : public GenApi::INodeMap {
public:
    FailingNodeMap(GenApi::INodeMap& nodes, std::string failingName)
        : m_nodes(nodes), m_failingName(std::move(failingName)) {}

    // The name is noted before the throw, so the failing lookup is the last one in the list. Other
    // names go on to the wrapped map, which is held by reference and must outlive this object.
    GenApi::INode* GetNode(const GenICam::gcstring& name) const override {
        lookups.emplace_back(name.c_str());
        if (lookups.back() == m_failingName) {
            throw std::domain_error("lookup failed");
        }
        return m_nodes.GetNode(name);
    }
    void GetNodes(GenApi::node_vector& nodes) const override { m_nodes.GetNodes(nodes); }
    bool Connect(GenApi::IPort* port, const GenICam::gcstring& name) override { return m_nodes.Connect(port, name); }
    GenICam::gcstring GetDeviceName() const override { return m_nodes.GetDeviceName(); }
    GenApi::CLock& GetLock() const override { return m_nodes.GetLock(); }

    // Mutable because GetNode is const in the interface.
    mutable std::vector<std::string> lookups;

private:
    GenApi::INodeMap& m_nodes;
    std::string m_failingName;
};

TEST(ParameterSet, StartsUnattachedWhateverOtherSetsDo) {
    const auto nodeMap = MakeNodeMap(IntegerXml("Width", 640) + kCompressionMode);
    WriterSet other;
    // Another set is bound first, to show that a binding is not shared between sets of the same
    // type.
    other._Initialize(nodeMap.get());

    WriterSet set;
    EXPECT_FALSE(set.Width.IsReadable());
    // The Try form reports an unattached parameter by returning false, where the assignment below
    // throws.
    EXPECT_FALSE(set.CompressionMode.TrySetValue(CompressionMode_Bitrate));
    EXPECT_THROWS_WITH(set.Width = 1, AccessException, "Parameter not found in CIntegerParameter::operator =");
    EXPECT_THROWS_WITH(set.CompressionMode(), AccessException, "CEnumParameter::GetCurrentEntry");
}

TEST(ParameterSet, BindsOnlyNodesOfTheRightNameAndKind) {
    // Three near misses: "height" differs in case, while Quality and CompressionMode are integer
    // nodes, which is not the kind that the set's members accept.
    const auto nodeMap = MakeNodeMap(IntegerXml("Width", 640) + IntegerXml("height", 480) + IntegerXml("Quality", 1) +
                                     IntegerXml("CompressionMode", 0));
    WriterSet set;
    set._Initialize(nodeMap.get());

    EXPECT_EQ(set.Width(), 640);
    EXPECT_FALSE(set.Height.IsValid());
    EXPECT_FALSE(set.Quality.IsValid());
    EXPECT_FALSE(set.CompressionMode.IsValid());
}

TEST(ParameterSet, RebindingKeepsNothingOfTheEarlierMap) {
    const auto first = MakeNodeMap(IntegerXml("Width", 1) + IntegerXml("Height", 1) + kCompressionMode);
    const auto second = MakeNodeMap(IntegerXml("Width", 2) + IntegerXml("Bitrate", 2));
    WriterSet set;
    set._Initialize(first.get());

    // Height and CompressionMode exist only in the first map. Binding again has to detach them,
    // not just skip the names that it can't find.
    set._Initialize(second.get());
    EXPECT_EQ(set.Width(), 2);
    EXPECT_EQ(set.Bitrate(), 2);
    EXPECT_FALSE(set.Height.IsValid());
    EXPECT_FALSE(set.CompressionMode.IsValid());

    // Binding to null detaches the members that were bound before.
    set._Initialize(nullptr);
    EXPECT_FALSE(set.Width.IsValid());
    EXPECT_FALSE(set.Bitrate.IsValid());
}

// Members are bound one by one in the order of their names, and a throw does not roll back.
// Bitrate comes before Height and already reads 2 from the second map; Height and Width still read
// 1 from the first. After such a failure a set refers to both maps, so both must stay alive while
// it is used.
TEST(ParameterSet, ALookupThatThrowsLeavesTheRemainingMembersAsTheyWere) {
    const auto first = MakeNodeMap(IntegerXml("Bitrate", 1) + IntegerXml("Height", 1) + IntegerXml("Width", 1));
    const auto second = MakeNodeMap(IntegerXml("Bitrate", 2) + IntegerXml("Height", 2) + IntegerXml("Width", 2));
    WriterSet set;
    set._Initialize(first.get());

    FailingNodeMap failing(*second, "Height");
    EXPECT_THROW(set._Initialize(&failing), std::domain_error);
    EXPECT_EQ(failing.lookups,
              (std::vector<std::string>{"Bitrate", "BytesWritten", "CompressionMode", "FrameCount", "Height"}));
    EXPECT_EQ(set.Bitrate(), 2);
    EXPECT_EQ(set.Height(), 1);
    EXPECT_EQ(set.Width(), 1);
}

TEST(ParameterSet, RefusesValuesOutsideTheTableInBothDirections) {
    const auto nodeMap = MakeNodeMap(kCompressionMode);
    WriterSet set;
    set._Initialize(nodeMap.get());

    // The table has two constants, 0 and 1, so these are the nearest values outside either end.
    for (const int value : {-1, 2}) {
        const auto constant = static_cast<CompressionModeEnums>(value);
        EXPECT_FALSE(set.CompressionMode.TrySetValue(constant));
        EXPECT_THROWS_WITH(set.CompressionMode = constant, AccessException,
                           "Enum index " + std::to_string(value) + " is invalid. Valid values range from 0 to 1");
    }
    // Still the entry from the description: neither refused constant has changed the node.
    EXPECT_EQ(set.CompressionMode(), CompressionMode_Quality);

    // Text goes to the node without passing the table, so the node accepts an entry that the set
    // has no constant for. Only the typed read fails, and writing a known constant makes the
    // parameter readable again.
    set.CompressionMode.FromString("Lossless");
    EXPECT_THROWS_WITH(set.CompressionMode(), AccessException, "EnumEntry Lossless not found in table.");
    set.CompressionMode = CompressionMode_Bitrate;
    EXPECT_EQ(set.CompressionMode(), CompressionMode_Bitrate);
}

TEST(ParameterSet, SetAndNodeMapMayEndInEitherOrder) {
    auto nodeMap = MakeNodeMap(IntegerXml("Width", 640) + kCompressionMode);
    WriterSet outliving;
    outliving._Initialize(nodeMap.get());
    {
        WriterSet set;
        set._Initialize(nodeMap.get());
        set.Width = 800;
    }
    // The inner set has ended, but its write stays in the node and the other set's binding still
    // works.
    EXPECT_EQ(outliving.Width(), 800);
    // The map ends here while a set is still bound to it, so the set's destructor must not touch
    // its nodes.
    nodeMap.reset();
}

TEST(ParameterSet, AllMembersShareOneAllocation) {
    // Must be declared before the set, so that the set's construction falls within the count.
    const AllocationCounter allocations;
    const ClientSet<Dravek_UniversalCameraParams::CUniversalCameraParams_Params_v12_0_0> set;
    EXPECT_EQ(allocations.Count(), 1U);
}

}  // namespace
}  // namespace Kovra::Test
