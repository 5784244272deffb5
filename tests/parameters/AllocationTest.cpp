/*
 * Attaches, writes and reads an integer and a typed enumeration parameter, and expects no
 * allocation along the way.
 */
#include <gtest/gtest.h>

#include "Features.h"
#include "support/AllocationCounter.h"

namespace Kovra::Test {
namespace {

TEST(ParameterAllocation, AttachingReadingAndWritingAllocateNothing) {
    const NodeMapPtr map = MakeNodeMap(R"(
        <Integer Name="AutoFunctionRegionOfInterestWidth"><Value>0</Value><Inc>4</Inc><Min>0</Min></Integer>
        <Enumeration Name="PixelFormat">
            <EnumEntry Name="Mono8"><Value>8</Value></EnumEntry>
            <EnumEntry Name="YCbCr422_8_YY_CbCr_Semiplanar"><Value>422</Value></EnumEntry>
            <Value>8</Value>
        </Enumeration>)");

    // Starts after the map is built, so parsing stays uncounted. Both long names exceed the
    // in-object buffer of common std::string implementations, so copying one into a string would
    // show up.
    const AllocationCounter allocations;
    CIntegerParameter width(*map, "AutoFunctionRegionOfInterestWidth");
    PixelFormatParameter format(*map);
    width.SetValue(640);
    format.SetValue(PixelFormat_YCbCr422_8_YY_CbCr_Semiplanar);
    EXPECT_EQ(width.GetValue(), 640);
    EXPECT_EQ(format.GetValue(), PixelFormat_YCbCr422_8_YY_CbCr_Semiplanar);
    EXPECT_EQ(allocations.Count(), 0U);
}

}  // namespace
}  // namespace Kovra::Test
