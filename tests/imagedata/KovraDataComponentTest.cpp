/*
 * Checks what a single data component tells of its headers and data, and how it behaves as a
 * read-only image. ComponentWith patches a sound container, loads it and returns the first
 * component, after which the container is gone. Tests then read the component directly or through
 * its image conversion. The last test goes another way and overwrites the descriptor in a grab
 * buffer after the container has been accepted.
 */
#include <gmock/gmock.h>

#include <kovra/KovraDataComponent.h>

#include "imagedata/Payloads.h"
#include "support/ChildProcess.h"
#include "support/LogCapture.h"
#include "support/Throws.h"

namespace Kovra::Test {
namespace {

// The container is a temporary that ends with this call, so the component has to keep its data
// alive by itself.
CKovraDataComponent ComponentWith(const std::vector<Patch>& patches) {
    return LoadBytes(Patched(MakeContainer(), patches)).GetDataComponent(0);
}

const IImage& AsImage(const CKovraDataComponent& component) { return component; }

// The order is fixed, and the expected lists below depend on it.
auto Numbers(const CKovraDataComponent& c) {
    return std::vector<uint64_t>{c.GetSourceId(), c.GetOffsetX(),  c.GetOffsetY(),  c.GetTimeStamp(), c.GetWidth(),
                                 c.GetHeight(),   c.GetPaddingX(), c.GetPaddingY(), c.GetDataSize()};
}

// The shape still fits the six bytes: 1 pixel and 2 bytes of padding make rows of 3, and two rows
// take 6. The vertical padding of 4 is not counted against the data.
const std::vector<Patch> kDistinctNumbers = {
    {kComponentAt + 12, 2, 11}, {kComponentAt + 16, 4, 12},
    {kComponentAt + 20, 4, 13}, {kComponentAt + 24, 8, UINT64_MAX},
    {kPartAt + 40, 4, 1},       {kPartAt + 44, 4, 2},
    {kPartAt + 48, 2, 2},       {kPartAt + 50, 2, 4},
};

TEST(DataComponent, AnswersItsHeadersAfterTheContainerHasGone) {
    const CKovraDataComponent component = ComponentWith(kDistinctNumbers);
    EXPECT_THAT(Numbers(component), testing::ElementsAre(11, 12, 13, UINT64_MAX, 1, 2, 2, 4, 6));
    EXPECT_EQ(component.GetPixelType(), PixelType_Mono8);
    EXPECT_EQ(DataOf(component), "pixels");
    size_t stride = 0;
    EXPECT_TRUE(component.GetStride(stride));
    EXPECT_EQ(stride, 3U);
}

TEST(DataComponent, IsBlankWhenEmptyOrMarkedInvalidByBothFlags) {
    // Either flag alone leaves the component valid; only the two together blank it.
    const Patch containerFlag{10, 2, 2};
    const Patch componentFlag{kComponentAt + 2, 2, 1};
    EXPECT_TRUE(ComponentWith({containerFlag}).IsValid());
    EXPECT_TRUE(ComponentWith({componentFlag}).IsValid());

    // Starts from nonzero numbers, so the zeros below can only come from the marking.
    std::vector<Patch> marked = kDistinctNumbers;
    marked.insert(marked.end(), {containerFlag, componentFlag});
    for (const CKovraDataComponent& component : {CKovraDataComponent(), ComponentWith(marked)}) {
        size_t stride = 0;
        EXPECT_FALSE(component.IsValid() || AsImage(component).IsValid() || component.GetStride(stride));
        EXPECT_THAT(Numbers(component), testing::Each(0U));
        EXPECT_EQ(component.GetData(), nullptr);
        EXPECT_EQ(component.GetPixelType(), PixelType_Undefined);
        EXPECT_EQ(component.GetComponentType(), ComponentType_Undefined);
    }
}

TEST(DataComponent, TypeIsUndefinedUnlessKnownOrCustom) {
    // Types 3, 9 and 0x8001 load without complaint but are reported as undefined (0), while 0xFF05
    // is passed on as it is. An ID such as 10 would already fail the load.
    const std::pair<uint64_t, int32_t> cases[] = {{0, 0}, {2, 2},      {3, 0},          {8, 8},
                                                  {9, 0}, {0x8001, 0}, {0xFF05, 0xFF05}};
    for (const auto& [typeId, type] : cases) {
        EXPECT_EQ(ComponentWith({{kComponentAt + 32, 8, typeId}}).GetComponentType(), type);
    }
}

TEST(DataComponent, UnknownFormatKeepsItsDataButIsNoImage) {
    // Without a known format there is no way to work out the bytes in a row, so stride and image
    // are missing while the raw data stays readable.
    const CKovraDataComponent component = ComponentWith({{kPartAt + 8, 4, 0x1234}});
    size_t stride = 0;
    EXPECT_EQ(component.GetPixelType(), 0x1234);
    EXPECT_EQ(DataOf(component), "pixels");
    EXPECT_FALSE(component.GetStride(stride));
    EXPECT_FALSE(AsImage(component).IsValid());
    EXPECT_EQ(AsImage(component).GetBuffer(), nullptr);
}

TEST(DataComponent, ImageIsReadOnlyAndUniqueWithoutCopies) {
    const CKovraDataComponent component = ComponentWith({});
    // The conversion adds no reference, so the component still counts as unique.
    const IImage& image = component;
    EXPECT_EQ(image.GetBuffer(), component.GetData());
    EXPECT_THROWS_WITH(const_cast<IImage&>(image).GetBuffer(), LogicalErrorException, "Only const access is allowed.");

    CKovraDataComponent copy(component);
    EXPECT_FALSE(image.IsUnique());
    // Assigning an empty component drops the copy's reference.
    copy = CKovraDataComponent();
    EXPECT_TRUE(image.IsUnique());
}

TEST(DataComponent, WarnsOfPartsThatItDoesNotShow) {
    RunInChildProcess([] {
        const LogCapture log;
        LoadBytes(MakeContainer({{.parts = {"one", "two"}}})).GetDataComponent(0);
        EXPECT_THAT(log.Text(),
                    testing::HasSubstr("Component contains multiple parts. Only the first part will be used."));
    });
}

TEST(DataComponent, SurvivesADescriptorThatIsOverwrittenInTheGrabBuffer) {
    // Each patch breaks a descriptor that was sound when the container was made. Fetching a
    // component must check the headers again, because 1 << 20, for one, points far outside the
    // 182-byte buffer.
    const struct {
        Patch patch;
        const char* complaint;
    } cases[] = {
        {{56, 8, 1 << 20}, "Invalid component index"},      // component beyond the descriptor
        {{kComponentAt + 46, 2, 0}, "Invalid component"},   // no part
        {{kComponentAt, 2, 0x2001}, "Invalid component"},   // no component header
        {{kComponentAt + 32, 8, 10}, "Invalid component"},  // unknown type ID
        {{kPartAt + 14, 2, 1}, "Unsupported component"},    // flow 1
    };
    for (const auto& row : cases) {
        std::string buffer = MakeContainer();
        const CKovraDataContainer container(MakeRecord(buffer, PayloadType_GenDC));
        // Written in place, so the container sees the changed bytes at the address it already
        // uses.
        Patched(buffer, {row.patch}).copy(buffer.data(), buffer.size());
        EXPECT_THROWS_WITH(container.GetDataComponent(0), RuntimeException, row.complaint);
    }
}

}  // namespace
}  // namespace Kovra::Test
