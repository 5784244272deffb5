#include <algorithm>

#include <gtest/gtest.h>

#include <kovra/KovraDataContainer.h>

#include "imagedata/Payloads.h"
#include "support/Throws.h"

namespace Kovra::Test {
namespace {

const std::vector<ComponentPlan> kMixed = {
    kMetadata,
    {.parts = {"range"}, .typeId = 4},
    {.parts = {"right"}, .sourceId = 1},
    {.parts = {"left", "unseen"}},
};

void ExpectMixed(const CKovraDataContainer& container) {
    ASSERT_EQ(container.GetDataComponentCount(), 4U);
    EXPECT_EQ(DataOf(container.GetDataComponent(1)), "range");
    EXPECT_EQ(DataOf(container.GetDataComponent(2)), "right");
    EXPECT_EQ(DataOf(container.GetDataComponent(3)), "left");
    EXPECT_EQ(SavedBytes(container), MakeContainer(kMixed));
}

std::string Chunk(const std::string& data, bool isBigEndian) {
    std::string length = Patched("....", {{0, 4, data.size()}});
    if (isBigEndian) {
        std::reverse(length.begin(), length.end());
    }
    return data + "ID.." + length;
}

TEST(DataContainer, FailedGrabGivesAnEmptyContainer) {
    std::string buffer = "pixels";
    GrabResult record = MakeRecord(buffer);
    record.Fields().status = GrabStatus_Failed;

    const CKovraDataContainer container(record);
    EXPECT_EQ(container.GetDataComponentCount(), 0U);
    EXPECT_THROWS_WITH(container.GetDataComponent(0), OutOfRangeException, "index out of range.");
    EXPECT_THROWS_WITH(container.Save(""), LogicalErrorException, "An empty container cannot be saved.");
}

TEST(DataContainer, ReadsAndSavesADescriptorInsideTheBuffer) {
    for (const size_t gap : {0, 13}) {
        // The extra byte leaves every header misaligned.
        std::string memory = "!" + MakeContainer(kMixed, gap);
        const std::string before = memory;
        GrabResult record = MakeRecord(memory, PayloadType_GenDC);
        record.Fields().buffer = memory.data() + 1;
        record.Fields().bufferSize = memory.size() - 1;

        ExpectMixed(CKovraDataContainer(record));
        EXPECT_EQ(memory, before);
    }
}

TEST(DataContainer, ReadsAndSavesADescriptorApartOnEitherSideOfTheBuffer) {
    const std::string data = DataOf(kMixed);
    const size_t size = DescriptorSize(kMixed);
    CSharedByteBuffer blocks[] = {CSharedByteBuffer(size), CSharedByteBuffer(size)};
    for (const int i : {0, 1}) {
        std::string unused;
        GrabResult record = MakeRecord(unused, PayloadType_GenDC);
        GrabResultFields& fields = record.Fields();
        fields.descriptorBytes = blocks[i];
        fields.buffer = blocks[1 - i].GetBuffer();
        fields.bufferSize = data.size();
        const uint64_t offset =
            reinterpret_cast<uintptr_t>(fields.buffer) - reinterpret_cast<uintptr_t>(blocks[i].GetBuffer());
        std::memcpy(blocks[i].GetBuffer(), MakeDescriptor(kMixed, offset).data(), size);
        std::memcpy(fields.buffer, data.data(), data.size());

        ExpectMixed(CKovraDataContainer(record));

        --fields.bufferSize;
        EXPECT_THROWS_WITH(record.GetDataContainer(), InvalidArgumentException, "Invalid data in GrabResult");
    }
}

TEST(DataContainer, DescriptorApartMustLeadIntoTheBuffer) {
    std::string buffer = "pixels";
    GrabResult record = MakeRecordWithDescriptorApart(buffer, {{}});
    record.Fields().buffer = buffer.data() + 1;
    EXPECT_THROWS_WITH(record.GetDataContainer(), InvalidArgumentException, "Invalid data in GrabResult");
}

TEST(DataContainer, IsEmptyOnceItsDescriptorHasBeenPaintedOver) {
    std::string buffer = MakeContainer();
    const CKovraDataContainer container(MakeRecord(buffer, PayloadType_GenDC));

    buffer[0] = '?';
    EXPECT_THROWS_WITH(SavedBytes(container), LogicalErrorException, "An empty container cannot be saved.");

    // Taken at their word, white pixels claim four billion components.
    std::fill(buffer.begin(), buffer.end(), '\xFF');
    ASSERT_EQ(container.GetDataComponentCount(), 0U);
    EXPECT_FALSE(container.GetFirstImageDataComponent(false).IsValid());
}

TEST(DataContainer, WithoutABufferSizeOnlyThePayloadIsTrusted) {
    for (const EPayloadType type : {PayloadType_GenDC, PayloadType_Image}) {
        std::string buffer = MakeContainer();
        GrabResult record = MakeRecord(buffer, type);
        record.Fields().bufferSize = 0;
        EXPECT_EQ(record.GetDataContainer().GetDataComponentCount(), 1U);

        record.Fields().payloadSize = -1;
        EXPECT_THROW(record.GetDataContainer(), GenericException);
    }
}

TEST(DataContainer, ImageOfAChunkPayloadIsItsFirstChunk) {
    const std::string image(100, 'i');
    const struct {
        std::string payload;
        std::string image;
    } cases[] = {
        {Chunk(image, false) + Chunk(std::string(16, 'c'), false), image},
        {Chunk(image, true) + Chunk(std::string(16, 'c'), true), image},
        {Chunk(image, false) + Chunk("", false) + Chunk("odd", false), image},
        {Chunk(image, true), image},
        {"8 bytes!", ""},
    };
    for (auto row : cases) {
        GrabResult record = MakeRecord(row.payload, PayloadType_ChunkData);
        record.Fields().sizeX = static_cast<int32_t>(row.image.size());
        EXPECT_EQ(DataOf(record.GetDataComponent(0)), row.image);
    }

    std::string broken = image + "ID..long";
    EXPECT_THROWS_WITH(MakeRecord(broken, PayloadType_ChunkData).GetDataContainer(), RuntimeException,
                       "Invalid payload data");
}

TEST(DataContainer, PayloadSizeMustFitTheBuffer) {
    std::string buffer = Chunk("pixels", false);
    for (const EPayloadType type : {PayloadType_Image, PayloadType_ChunkData}) {
        for (const int64_t payloadSize : {int64_t{-1}, std::ssize(buffer) + 1}) {
            GrabResult record = MakeRecord(buffer, type);
            record.Fields().payloadSize = payloadSize;
            EXPECT_THROWS_WITH(record.GetDataContainer(), RuntimeException, "Invalid payload data");
        }
    }
}

TEST(DataContainer, RejectsPayloadsThatHoldNoImage) {
    std::string buffer = Chunk("pixels", false);
    for (const int32_t type : {-1, 1, 3, 5}) {
        GrabResult record = MakeRecord(buffer, static_cast<EPayloadType>(type));
        record.Fields().pixelType = PixelType_Undefined;
        EXPECT_THROWS_WITH(record.GetDataContainer(), InvalidArgumentException, "Unsupported payload type");
    }
}

TEST(DataContainer, FirstImagePrefersIntensityOfSourceZeroAndSkipsMetadata) {
    const CKovraDataContainer mixed = LoadBytes(MakeContainer(kMixed));
    EXPECT_EQ(DataOf(mixed.GetFirstImageDataComponent()), "left");
    EXPECT_EQ(DataOf(mixed.GetFirstImageDataComponent(ComponentType_Intensity, 1)), "right");
    EXPECT_EQ(DataOf(mixed.GetFirstImageDataComponent(ComponentType_Range)), "range");
    EXPECT_FALSE(mixed.GetFirstImageDataComponent(ComponentType_Range, 1, false).IsValid());
    EXPECT_THROWS_WITH(mixed.GetFirstImageDataComponent(ComponentType_Range, 1, true), RuntimeException,
                       "No matching image data component found.");

    EXPECT_EQ(DataOf(LoadBytes(MakeContainer({kMixed[0], kMixed[1], kMixed[2]})).GetFirstImageDataComponent()),
              "range");

    const CKovraDataContainer noImage = LoadBytes(MakeContainer({kMetadata}));
    EXPECT_FALSE(noImage.GetFirstImageDataComponent(false).IsValid());
    EXPECT_THROW(noImage.GetFirstImageDataComponent(true), RuntimeException);
}

TEST(DataContainer, ListsComponentsOfATypeInOrder) {
    const KovraDataComponentList list =
        LoadBytes(MakeContainer({kMixed[2], kMixed[1], kMixed[3]})).GetDataComponent(ComponentType_Intensity);
    ASSERT_EQ(list.size(), 2U);
    EXPECT_EQ(DataOf(list[0]), "right");
    EXPECT_EQ(list[1].GetComponentIndex(), 2U);

    EXPECT_THROWS_WITH(LoadBytes(MakeContainer(kMixed)).GetDataComponent(ComponentType_Intensity), RuntimeException,
                       "Component missing 2D data");
}

TEST(DataContainer, CopiesShareTheDataButNotLaterChanges) {
    CKovraDataContainer source = LoadBytes(MakeContainer());
    const void* const data = source.GetDataComponent(0).GetData();
    const CKovraDataContainer copy(source);
    source = std::as_const(source);
    EXPECT_EQ(source.GetDataComponent(0).GetData(), data);

    source = CKovraDataContainer();
    EXPECT_EQ(copy.GetDataComponent(0).GetData(), data);
    EXPECT_EQ(DataOf(copy.GetDataComponent(0)), "pixels");
}

}  // namespace
}  // namespace Kovra::Test
