/*
 * Takes each generated set through a node map made from the set's own description and checks that
 * its members and constants reach the nodes of the same name. Every enumeration is exercised in
 * both directions, by constant and by text. The totals are then compared with a fixed table, so a
 * changed set needs a changed row.
 */
#include <string_view>

#include <gtest/gtest.h>

#include <genicam/GenICam.h>

#include "support/NodeMaps.h"
#include "support/ReflectedSet.h"

namespace Kovra::Test {
namespace {

struct SetCase {
    const char* name;
    size_t features;
    size_t enumerations;
    size_t entries;
};

// Constants must number the entries 0, 1, 2 and so on in strictly ascending order of their names,
// which also rules out duplicates. After the second loop position equals the number of entries,
// the first value outside the table, and writing it must throw.
void ExpectEntriesTravelByName(const ReflectedSet::Enumeration& member, GenApi::IEnumeration& node) {
    SCOPED_TRACE(member.name);
    for (const auto& [entry, value] : member.constants) {
        member.set(member.parameter, value);
        EXPECT_STREQ(node.ToString().c_str(), entry);
    }
    int position = 0;
    std::string_view previous;
    for (const auto& [entry, value] : member.constants) {
        EXPECT_EQ(value, position++) << entry;
        EXPECT_LT(previous, entry);
        previous = entry;
        node.FromString(entry);
        EXPECT_EQ(member.get(member.parameter), value) << entry;
    }
    EXPECT_THROW(member.set(member.parameter, position), GenICam::AccessException);
}

class ParameterSetRoundTrip : public testing::TestWithParam<SetCase> {};

TEST_P(ParameterSetRoundTrip, EveryMemberAndConstantReachesItsNode) {
    ReflectedSet set(GetParam().name);
    const auto nodeMap = MakeNodeMap(set.NodesXml());
    set.Bind(nodeMap.get());

    for (const ReflectedSet::Member& member : set.Members()) {
        ASSERT_TRUE(member.parameter->IsValid()) << member.name;
        ASSERT_EQ(member.parameter->GetNode(), nodeMap->GetNode(member.name)) << member.name;
    }
    size_t entries = 0;
    for (const ReflectedSet::Enumeration& member : set.Enumerations()) {
        // The cast to a reference throws if the node is not an enumeration, which fails the test.
        ExpectEntriesTravelByName(member, dynamic_cast<GenApi::IEnumeration&>(*nodeMap->GetNode(member.name)));
        entries += member.constants.size();
    }

    // Clients are compiled against the layout of a set and the values of its constants: no table changes unnoticed.
    EXPECT_EQ(set.Members().size(), GetParam().features);
    EXPECT_EQ(set.Enumerations().size(), GetParam().enumerations);
    EXPECT_EQ(entries, GetParam().entries);
}

// Each row holds the set's name and its totals of features, enumerations and entries. A third
// entry in VideoWriter's enumeration would turn 9, 1, 2 into 9, 1, 3.
constexpr SetCase kSets[] = {
    {"InstantCamera", 22, 1, 2},  {"UniversalChunkData", 65, 13, 106},  {"UniversalStream", 58, 6, 33},
    {"UniversalEvent", 10, 1, 2}, {"UniversalInterface", 152, 13, 117}, {"ImageFormatConverter", 8, 4, 10},
    {"VideoWriter", 9, 1, 2},     {"UniversalTL", 402, 106, 2423},      {"UniversalCamera", 1016, 277, 1855},
};

// The set's name becomes part of the test's name, so it must be unique and consist of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Sets, ParameterSetRoundTrip, testing::ValuesIn(kSets),
                         [](const auto& test) { return test.param.name; });

}  // namespace
}  // namespace Kovra::Test
