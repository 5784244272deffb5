/*
 * Checks the list of matching rules from which a binding is chosen: its order, the numbers read as
 * priorities, and what copying and assigning do to it. Rules are recognised by their priority
 * alone.
 */
#include <cstdint>
#include <string>
#include <vector>

#include <gmock/gmock.h>

#include "binding/ConfigFileRegistryImpl.h"
#include "binding/RulesFixture.h"

namespace Kovra::Test {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

using ConfigFileRegistryImpl = RulesFixture;

// Refers to the registry's own object, so rules that must outlast a Reset() have to be copied.
const CConfigFileRegistryImpl& Loaded() { return *CConfigFileRegistry::GetInstance().m_impl; }

std::vector<uint32_t> Priorities(const CConfigFileRegistryImpl& rules, const char* transportLayer,
                                 const char* model = "Model") {
    std::vector<uint32_t> priorities;
    for (const CBindingRule& rule : rules.GetMatchingRules(transportLayer, "Dravek", model, "1")) {
        priorities.push_back(rule.Priority);
    }
    return priorities;
}

TEST_F(ConfigFileRegistryImpl, MatchesComeInLoadOrderAfterTheStandardRules) {
    Write("Rules.xml", R"(<R>
        <TransportLayer name="DravekCameraLink"><Rule priority="7"><Name>.*2</Name></Rule></TransportLayer>
        <TransportLayer name="DravekCameraLink"><Rule priority="5"><Name>.*</Name></Rule></TransportLayer></R>)");
    // The leading 0 and 1 are standard rules. Then 7 comes before 5, as in the file, so the list
    // is not sorted by priority.
    EXPECT_THAT(Priorities(Loaded(), "DravekCameraLink", "tuK2"), ElementsAre(0, 1, 7, 5));
    EXPECT_THAT(Priorities(Loaded(), "DravekCameraLink", "qeF1"), ElementsAre(0, 1, 5));
    EXPECT_THAT(Priorities(Loaded(), "DravekCameraLink", "ZOW1"), ElementsAre(0, 1, 5));
    EXPECT_THAT(Priorities(Loaded(), "DravekCameraLink", "other"), ElementsAre(0, 5));
}

// "-1" wraps round to 4294967295, " 12x" stops at the "x", and "+010" is 10, not octal 8. Text
// without a number and a missing attribute give 0.
TEST_F(ConfigFileRegistryImpl, APriorityIsReadAsFarAsItIsADecimalNumber) {
    std::string rules;
    for (const std::string priority : {"-1", "abc", "", " 12x", "+010", "4000000000"}) {
        rules += "<Rule priority='" + priority + "'><File/></Rule>";
    }
    Write("Rules.xml", Text(rules + "<Rule><File/></Rule>"));
    EXPECT_THAT(Priorities(Loaded(), "Test"), ElementsAre(4294967295, 0, 0, 12, 10, 4000000000, 0));
}

TEST_F(ConfigFileRegistryImpl, CopiesOutliveTheirSourceAndAssignmentReplacesTheRules) {
    Write("Rules.xml", Text("<Rule priority='3'><File/></Rule>"));
    const CConfigFileRegistryImpl copy = Loaded();
    Reset();
    CConfigFileRegistryImpl assigned = Loaded();
    Reset();

    assigned = copy;
    EXPECT_THAT(Priorities(assigned, "Test"), ElementsAre(3));
    // A single 0 shows that the old rules were replaced; merging would have given two.
    EXPECT_THAT(Priorities(assigned, "DravekUsb"), ElementsAre(0));
    // A new object holds no rules, not even the standard ones.
    assigned = CConfigFileRegistryImpl();
    EXPECT_THAT(Priorities(assigned, "DravekUsb"), IsEmpty());
    EXPECT_THAT(Priorities(copy, "Test"), ElementsAre(3));
}

}  // namespace
}  // namespace Kovra::Test
