#include <functional>

#include <gtest/gtest.h>

#include <kovra/Result.h>

#include "imagedata/BlankImage.h"
#include "imagedata/Payloads.h"
#include "support/AllocationCounter.h"
#include "support/Throws.h"

namespace Kovra::Test {
namespace {

using Change = std::function<void(GrabResultFields&)>;

TEST(GrabResult, ImageFollowsTheRecord) {
    GrabResult record;
    const auto image = record.GetImage();
    EXPECT_FALSE(image.IsValid());

    std::string buffer(64, 'x');
    record = MakeRecord(buffer);
    record.Fields().sizeX = 6;
    record.Fields().sizeY = 3;
    record.Fields().paddingX = 2;

    size_t stride = 0;
    EXPECT_TRUE(image.IsValid() && image.GetStride(stride));
    EXPECT_EQ(std::tuple(image.GetWidth(), image.GetHeight(), stride, image.GetImageSize()),
              std::tuple(6U, 3U, 8U, 24U));
    EXPECT_EQ(image.GetBuffer(), buffer.data());
    EXPECT_FALSE(image.IsUnique());
}

TEST(GrabResult, ImageIsBlankUnlessTheRecordDescribesOne) {
    const Change flaws[] = {
        [](auto& fields) { fields.status = GrabStatus_Canceled; },
        [](auto& fields) { fields.pixelType = PixelType_Undefined; },
        [](auto& fields) { fields.sizeX = -1; },
        [](auto& fields) { fields.sizeY = -1; },
        [](auto& fields) { fields.paddingX = -1; },
    };
    std::string buffer = "pixels";
    for (const Change& flaw : flaws) {
        GrabResult record = MakeRecord(buffer);
        flaw(record.Fields());
        ExpectBlank(record.GetImage());
    }
}

TEST(GrabResult, CountsComponentsOnlyWhereADescriptorHoldsTheCount) {
    const std::vector<ComponentPlan> three(3);
    std::string buffer = MakeContainer(three);
    std::string data = DataOf(three);
    const struct {
        Change change;
        size_t count;
    } cases[] = {
        {[](auto&) {}, 3},
        {[](auto& fields) { fields.payloadSize = -1; }, 3},
        {[](auto& fields) { fields.bufferSize = 0; }, 3},
        {[&](auto& fields) { fields = MakeRecordWithDescriptorApart(data, three).Fields(); }, 3},
        {[](auto& fields) { fields.payloadType = PayloadType_Image; }, 1},
        {[](auto& fields) { fields.status = GrabStatus_Failed; }, 1},
        {[](auto& fields) { fields.errorCode = 5; }, 1},
        {[](auto& fields) { fields.payloadSize = 64; }, 1},
        {[](auto& fields) { fields.buffer = nullptr; }, 1},
        {[](auto& fields) { fields.bufferSize = 55; }, 1},
        {[](auto& fields) { fields.descriptorBytes = CSharedByteBuffer(55); }, 1},
    };
    for (const auto& row : cases) {
        GrabResult record = MakeRecord(buffer, PayloadType_GenDC);
        row.change(record.Fields());
        EXPECT_EQ(record.GetDataComponentCount(), row.count) << "row " << &row - cases;
    }
}

TEST(GrabResult, PlainImageIsItsOnlyComponent) {
    std::string buffer = "pixels";
    const GrabResult record = MakeRecord(buffer);
    EXPECT_EQ(record.GetDataComponent(0).GetData(), buffer.data());
    EXPECT_THROWS_WITH(record.GetDataComponent(1), RuntimeException, "Parameter 'index' out of range");
}

TEST(GrabResult, CopiesShareTheDescriptorAndAllocateNothing) {
    GrabResult record;
    record.Fields().errorDescription = "The buffer was incompletely grabbed.";
    record.Fields().descriptorBytes = CSharedByteBuffer(200);

    const AllocationCounter allocations;
    const GrabResult copy(record);
    GrabResult assigned;
    assigned = copy;
    EXPECT_EQ(allocations.Count(), 0U);

    EXPECT_EQ(assigned.Fields().descriptorBytes.GetBuffer(), record.Fields().descriptorBytes.GetBuffer());
    EXPECT_EQ(assigned.GetErrorDescription(), "The buffer was incompletely grabbed.");
}

}  // namespace
}  // namespace Kovra::Test
