/*
 * Covers enumeration parameters by name, by list and by typed value, including the mismatches
 * between the node's entries and the C++ table. Features supplies two parameters on the same
 * PixelFormat node: format works with names and node numbers, typedFormat with enumerators that
 * are translated through its table. The write counter and the raw memory of the port show whether
 * a value reached the device.
 */
#include <gmock/gmock.h>

#include "Features.h"
#include "support/Throws.h"

namespace Kovra::Test {
namespace {

using testing::ElementsAre;

class EnumParameter : public testing::Test, public Features {};

TEST_F(EnumParameter, OnlyAnAvailableEntryCanBeSet) {
    // Mono12 is present but unavailable, Mono10 is not implemented, RGB8 has no entry in the node,
    // and mono8 differs from Mono8 in case only.
    for (const char* value : {"Mono12", "Mono10", "RGB8", "mono8", ""}) {
        EXPECT_FALSE(format.CanSetValue(value)) << value;
        EXPECT_FALSE(format.TrySetValue(value)) << value;
        EXPECT_THROW(format.SetValue(value), GenericException) << value;
    }
    // The table has indices 0 to 4, so 5 and -1 fall just outside it on either side.
    for (const int number : {int{PixelFormat_Mono12}, int{PixelFormat_RGB8}, 5, -1}) {
        EXPECT_FALSE(typedFormat.CanSetValue(static_cast<PixelFormatEnums>(number))) << number;
        EXPECT_FALSE(typedFormat.TrySetValue(static_cast<PixelFormatEnums>(number))) << number;
    }
    EXPECT_EQ(port.writes, 0);
}

TEST_F(EnumParameter, AListSetsItsFirstSettableValueOnly) {
    // RGB8 and Mono12 are passed over, Mono8 is written, and Mono1 is never tried although it
    // could be set. The null pointer ends the list.
    const char* list[] = {"RGB8", "Mono12", "Mono8", "Mono1", nullptr};
    format.SetValue(list);
    EXPECT_EQ(format.GetValue(), "Mono8");
    EXPECT_EQ(port.writes, 1);
}

TEST_F(EnumParameter, AListWithoutASettableValueIsAnErrorEvenToTry) {
    const char* unsettable[] = {"RGB8", "Mono12", nullptr};
    const char* empty[] = {nullptr};
    const char* message = "Invalid enumeration values passed for PixelFormat.";
    EXPECT_THROWS_WITH(format.SetValue(unsettable), AccessException, message);
    EXPECT_THROWS_WITH(format.SetValue(empty), AccessException, message);
    // A Try call reports an unsettable single value with false, but a list without a usable value
    // still throws.
    EXPECT_THROWS_WITH(format.TrySetValue(unsettable), AccessException, message);

    // Released first to show that a null list is reported ahead of the missing node.
    format.Release();
    const char** none = nullptr;
    EXPECT_THROWS_WITH(format.SetValue(none), InvalidArgumentException, "The passed parameter list must not be NULL.");
    EXPECT_THROWS_WITH(format.TrySetValue(none), InvalidArgumentException, "must not be NULL");
}

TEST_F(EnumParameter, TheListsOfValuesReplaceTheCallersInTheNodesOrder) {
    // A failed call leaves the caller's vector untouched; a successful one discards its old
    // content.
    gcstring_vector values{"stale"};
    EXPECT_THROW(CEnumParameter().GetAllValues(values), AccessException);
    EXPECT_THAT(values, ElementsAre("stale"));

    format.GetAllValues(values);
    // Mono12 is listed because it is implemented, though unavailable, and drops out of the
    // settable values below. Mono10 appears in neither list.
    EXPECT_THAT(values, ElementsAre("Mono16", "Mono12", "Mono8", "Mono1", "YCbCr422_8_YY_CbCr_Semiplanar"));
    format.GetSettableValues(values);
    EXPECT_THAT(values, ElementsAre("Mono16", "Mono8", "Mono1", "YCbCr422_8_YY_CbCr_Semiplanar"));
}

TEST_F(EnumParameter, EntriesComeAsParameters) {
    format = "Mono8";
    EXPECT_EQ(format.GetCurrentEntryAsParameter().GetInfo(ParameterInfo_ToolTip), "One byte");
    EXPECT_TRUE(format.GetEntryByNameAsParameter("Mono12").Equals(format.GetEntry(12)));
    EXPECT_FALSE(format.GetEntryByNameAsParameter("RGB8").IsValid());
}

TEST_F(EnumParameter, TypedValuesMatchEntriesByNameAndNotByNumber) {
    typedFormat.SetValue(PixelFormat_Mono8);
    // The enumerator PixelFormat_Mono8 is 2, the node's Mono8 is 8. Likewise node number 0 is
    // Mono16, while enumerator 0 is Mono12.
    EXPECT_EQ(format.GetIntValue(), 8);
    format.SetIntValue(0);
    EXPECT_EQ(typedFormat.GetValue(), PixelFormat_Mono16);
    EXPECT_EQ(typedFormat.GetEntry(PixelFormat_Mono12), format.GetEntry(12));
    EXPECT_EQ(typedFormat.GetEntry(PixelFormat_RGB8), nullptr);
}

TEST_F(EnumParameter, ATypedValueOutsideTheTableNeverReachesTheNode) {
    // With no node attached, the index message proves that the table is checked before the node.
    typedFormat.Release();
    EXPECT_THROWS_WITH(typedFormat.SetValue(static_cast<PixelFormatEnums>(5)), AccessException,
                       "Enum index 5 is invalid. Valid values range from 0 to 4");
    EXPECT_THROWS_WITH(typedFormat = static_cast<PixelFormatEnums>(-1), AccessException, "Enum index -1 is invalid.");
    EXPECT_EQ(typedFormat.GetEntry(static_cast<PixelFormatEnums>(5)), nullptr);

    // An empty table must still give a readable range of 0 to 0, which its size minus one would
    // not.
    class WithoutValues : public CEnumParameterT<PixelFormatEnums> {
        const Table_t& GetTable() const override { return m_table; }
        Table_t m_table{nullptr, 0};
    };
    EXPECT_THROWS_WITH(WithoutValues().SetValue(PixelFormat_Mono8), AccessException, "range from 0 to 0");
}

TEST_F(EnumParameter, ACurrentEntryWithoutATypedValueIsAnErrorEvenWithADefault) {
    // Two names of the table begin with this one.
    format = "Mono1";
    // The name has to match in full length. The default does not apply, because the entry can be
    // read and merely has no enumerator.
    EXPECT_THROWS_WITH(typedFormat.GetValueOrDefault(PixelFormat_Mono8), AccessException,
                       "EnumEntry Mono1 not found in table.");

    // Changes the device behind the node's back to a number without an entry. The second argument
    // bypasses the cache, which would still answer Mono1.
    port.memory[kFormat] = 99;
    EXPECT_THROWS_WITH(typedFormat.GetValue(false, true), RuntimeException,
                       "Internal error. GetCurrentEntry returned NULL.");
}

}  // namespace
}  // namespace Kovra::Test
