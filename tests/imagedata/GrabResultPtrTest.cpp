/*
 * Exercises grab results through their reference-counted pointer: what the getters answer, how the
 * pointer converts to an image, and when the result and its buffer are given back. The fixture
 * owns a single result object, which Retrieve fills from a record and hands out. When the last
 * reference goes, the deleter made by Own clears the object and counts the return, while a weak
 * pointer tells whether the buffer was let go too. Because the object is reused, a test must drop
 * one result before it retrieves the next. Table tests describe the same six bytes in several ways
 * to find images that claim too much.
 */
#include <atomic>
#include <optional>
#include <thread>

#include <gmock/gmock.h>

#include <kovra/GrabResultPtr.h>

#include "imagedata/BlankImage.h"
#include "imagedata/GrabResultDataImpl.h"
#include "imagedata/GrabResultPtrImpl.h"
#include "imagedata/Payloads.h"
#include "support/AllocationCounter.h"
#include "support/NodeMaps.h"
#include "support/Throws.h"

namespace Kovra::Test {
namespace {

using testing::Return;

struct ResultData : CGrabResultData {};

// The one test that uses this wraps it in StrictMock, so a call without an expectation, such as
// AttachBuffer or Destroy, fails that test.
class MockParser : public ISelfReliantChunkParser {
public:
    virtual ~MockParser() = default;
    MOCK_METHOD(void, AttachBuffer, (const void*, int64_t, GenApi::AttachStatistics_t*), (override));
    MOCK_METHOD(void, DetachBuffer, (), (override));
    MOCK_METHOD(void, UpdateBuffer, (const void*), (override));
    MOCK_METHOD(bool, HasCRC, (), (const, override));
    MOCK_METHOD(bool, CheckCRC, (), (const, override));
    MOCK_METHOD(GenApi::INodeMap*, GetChunkDataNodeMap, (), (override));
    MOCK_METHOD(void, Destroy, (), (override));
};

// Names the implicit conversion to an image. The reference is tied to the pointer object, so a
// temporary pointer serves only until the end of the full expression, and the conversion itself
// can throw for a malformed payload.
const IImage& AsImage(const CGrabResultPtr& pointer) { return pointer; }

/// Hands out one result object again and again, as a camera does.
class GrabResultPtr : public testing::Test {
protected:
    std::shared_ptr<CGrabResultData> Own() {
        // The object is a member of the fixture, so the deleter must not free it. It captures
        // this, so no reference may outlive the fixture.
        return {&m_data, [this](CGrabResultData*) {
                    m_impl.Clear();
                    ++m_returns;
                }};
    }

    /// Stands for a buffer of the camera's, of which a result uses only the reference count.
    std::shared_ptr<CBufferData> NewBuffer() {
        // The aliasing constructor shares ownership of a dummy int but stores a null pointer. The
        // reference count is real, while the buffer itself can't be dereferenced.
        std::shared_ptr<CBufferData> buffer(std::make_shared<int>(), nullptr);
        // Tracks only the latest buffer, without keeping it alive, so expired() tells whether the
        // result has let go of it.
        m_buffer = buffer;
        return buffer;
    }

    CGrabResultPtr Retrieve(const GrabResult& record, const GrabResultNumbers& numbers = {}) {
        std::shared_ptr<CGrabResultData> result = Own();
        m_impl.Fill(record, NewBuffer(), numbers, result);
        CGrabResultPtr pointer;
        // Moving the local owner leaves the returned pointer as the only reference, which the
        // IsUnique checks rely on.
        pointer = CGrabResultPtrImpl(std::move(result));
        return pointer;
    }

    std::string m_pixels = "pixels";
    ResultData m_data;
    // Declared after m_data because it binds to a part of that object, and members are initialised
    // in the order of their declaration.
    CGrabResultDataImpl& m_impl = m_data.GetGrabResultDataImpl();
    std::weak_ptr<CBufferData> m_buffer;
    // Atomic because the last reference may be dropped on another thread.
    std::atomic<int> m_returns = 0;
};

TEST_F(GrabResultPtr, EmptyPointerIsSafeToUse) {
    const CGrabResultPtr empty;
    EXPECT_FALSE(empty.IsValid() || empty.IsUnique() || AsImage(empty).IsUnique());
    EXPECT_THROWS_WITH(empty->GetWidth(), RuntimeException,
                       "No grab result data is referenced. Cannot access NULL pointer.");
    ExpectBlank(empty);
    EXPECT_EQ(CKovraDataContainer(empty).GetDataComponentCount(), 0U);
}

TEST_F(GrabResultPtr, GettersAnswerTheRecordAndTheNumbersUntilTheResultReturns) {
    GrabResult record = MakeRecord(m_pixels);
    GrabResultFields& fields = record.Fields();
    // The values 1 to 16, here and in the call to Retrieve, are all different, so a getter that
    // answers the wrong field shows up.
    std::tie(fields.sizeX, fields.sizeY, fields.offsetX, fields.offsetY) = std::tuple(1, 2, 3, 4);
    std::tie(fields.paddingX, fields.paddingY, fields.payloadSize, fields.bufferSize) = std::tuple(5, 6, 7, 8);
    std::tie(fields.timeStamp, fields.blockId, fields.errorCode, fields.errorDescription) =
        std::tuple(9, 10, 11, "text");
    // Asks the object directly rather than through the pointer, so the same list can be read again
    // after the pointer has been released.
    const auto numbers = [&d = m_data] {
        return std::vector<uint64_t>{d.GetWidth(),
                                     d.GetHeight(),
                                     d.GetOffsetX(),
                                     d.GetOffsetY(),
                                     d.GetPaddingX(),
                                     d.GetPaddingY(),
                                     d.GetPayloadSize(),
                                     d.GetBufferSize(),
                                     d.GetTimeStamp(),
                                     d.GetBlockID(),
                                     d.GetErrorCode(),
                                     uint64_t(d.GetCameraContext()),
                                     uint64_t(d.GetID()),
                                     uint64_t(d.GetImageNumber()),
                                     uint64_t(d.GetNumberOfSkippedImages()),
                                     uint64_t(d.GetBufferContext())};
    };

    CGrabResultPtr result =
        Retrieve(record, {.cameraContext = 12, .id = 13, .imageNumber = 14, .skippedImages = 15, .bufferContext = 16});
    EXPECT_EQ(numbers(), (std::vector<uint64_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}));
    EXPECT_EQ(result->GetErrorDescription(), "text");
    // One pixel and 5 bytes of padding in 2 rows make (1 + 5) x 2 = 12, but only 7 bytes of
    // payload exist, and the smaller number wins.
    EXPECT_EQ(result->GetImageSize(), 7U);  // the payload, short of the 12 bytes of the image

    result.Release();
    EXPECT_THAT(numbers(), testing::Each(0U));
    EXPECT_FALSE(m_data.GrabSucceeded() || m_data.GetBuffer() != nullptr);
    EXPECT_EQ(m_data.GetErrorDescription(), "");
    EXPECT_EQ(m_data.GetDataComponentCount(), 0U);
}

TEST_F(GrabResultPtr, UnknownSizesBecomeZero) {
    const CGrabResultPtr result = Retrieve(GrabResult());
    // The combined bits are zero only if each of the seven values is.
    EXPECT_EQ(result->GetWidth() | result->GetHeight() | result->GetOffsetX() | result->GetOffsetY() |
                  result->GetPaddingX() | result->GetPaddingY() | result->GetPayloadSize(),
              0U);
    EXPECT_THROWS_WITH(result->GetImageSize(), InvalidArgumentException, "not defined for pixel type -1.");
}

TEST_F(GrabResultPtr, ImageNeverShowsAnEarlierResult) {
    GrabResult failed = MakeRecord(m_pixels);
    failed.Fields().status = GrabStatus_Failed;

    CGrabResultPtr result = Retrieve(MakeRecord(m_pixels));
    const IImage& image = result;
    EXPECT_TRUE(image.IsValid());
    EXPECT_EQ(image.GetBuffer(), m_pixels.data());
    EXPECT_EQ(image.GetImageSize(), 6U);

    // The old pointer must go before Retrieve fills the shared object again. If it were dropped
    // afterwards, its deleter would clear the new result.
    result = CGrabResultPtr();
    ExpectBlank(result);
    result = Retrieve(failed);
    // A failed grab is still a result that can be asked about its error; only its image is blank.
    EXPECT_TRUE(result.IsValid());
    ExpectBlank(result);
    // The image keeps its address while the pointer is reassigned, so a reference taken earlier
    // shows the present result.
    EXPECT_EQ(&AsImage(result), &image);
}

TEST_F(GrabResultPtr, ImageOfAGenDCPayloadIsItsFirstImageComponent) {
    const std::vector<ComponentPlan> components = {kMetadata, {}};
    std::string data = DataOf(components);
    CGrabResultPtr result = Retrieve(MakeRecordWithDescriptorApart(data, components));
    // The metadata component comes first and takes five bytes of the data, so the image starts at
    // offset 5.
    EXPECT_EQ(AsImage(result).GetBuffer(), data.data() + 5);
    EXPECT_EQ(AsImage(result).GetWidth(), 6U);
    EXPECT_TRUE(AsImage(result).IsUnique());
    // Although the descriptor arrived apart from the data, saving joins the two into an ordinary
    // container.
    EXPECT_EQ(SavedBytes(result->GetDataContainer()), MakeContainer(components));
    result.Release();

    std::string noImage = MakeContainer({kMetadata});
    ExpectBlank(Retrieve(MakeRecord(noImage, PayloadType_GenDC)));
}

// Six bytes of data, described in ways that need more or fewer of them.
TEST_F(GrabResultPtr, NoImageClaimsMoreThanItsData) {
    // Padded rows need (2 + 1) x 2 = 6 bytes, and one row of 6 pixels with 1 byte of padding needs
    // 7. Packed 12-bit pixels are counted in bits: four take 48 bits, exactly 6 bytes, and five
    // take 60. The last size, 6 x 0x7FFFFFFF x 0x7FFFFFFF, is about 2.8e19 and exceeds 64 bits, so
    // a wrapped product could look small enough.
    const struct {
        const char* name;
        EPixelType format;
        uint32_t width, height, paddingX;
        bool holds;
    } cases[] = {
        {"every byte", PixelType_Mono8, 6, 1, 0, true},
        {"padded rows", PixelType_Mono8, 2, 2, 1, true},
        {"too few rows", PixelType_Mono8, 6, 4096, 0, false},
        {"too few columns for the padding", PixelType_Mono8, 6, 1, 1, false},
        {"packed, to the bit", PixelType_Mono12p, 4, 1, 0, true},
        {"packed, half a byte short", PixelType_Mono12p, 5, 1, 0, false},
        {"too large to count", PixelType_RGB16Packed, 0x7FFFFFFF, 0x7FFFFFFF, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<Patch> shape = {{kPartAt + 8, 4, static_cast<uint32_t>(c.format)},
                                          {kPartAt + 40, 4, c.width},
                                          {kPartAt + 44, 4, c.height},
                                          {kPartAt + 48, 2, c.paddingX}};
        std::string bytes = Patched(MakeContainer(), shape);
        GrabResult gendc = MakeRecord(bytes, PayloadType_GenDC);
        GrabResult plain = MakeRecord(m_pixels);
        plain.Fields().pixelType = c.format;
        plain.Fields().sizeX = static_cast<int32_t>(c.width);
        plain.Fields().sizeY = static_cast<int32_t>(c.height);
        plain.Fields().paddingX = static_cast<int32_t>(c.paddingX);

        // The two kinds of payload fail differently: a GenDC payload that needs too many bytes is
        // refused with an exception, while a plain record yields an invalid image and a container
        // without components.
        if (c.holds) {
            EXPECT_EQ(LoadBytes(bytes).GetDataComponent(0).GetHeight(), c.height);
            EXPECT_EQ(gendc.GetDataComponent(0).GetDataSize(), 6U);
            EXPECT_EQ(AsImage(Retrieve(gendc)).GetHeight(), c.height);
        } else {
            EXPECT_THROWS_WITH(LoadBytes(bytes), RuntimeException, "(Invalid file contents)");
            EXPECT_THROWS_WITH(gendc.GetDataContainer(), InvalidArgumentException, "Invalid data in GrabResult");
            EXPECT_THROWS_WITH(AsImage(Retrieve(gendc)), InvalidArgumentException, "Invalid data in GrabResult");
        }
        EXPECT_EQ(plain.GetImage().IsValid(), c.holds);
        EXPECT_EQ(CKovraDataContainer(plain).GetDataComponentCount(), c.holds ? 1U : 0U);
        const CGrabResultPtr result = Retrieve(plain);
        EXPECT_EQ(AsImage(result).IsValid(), c.holds);
        EXPECT_LE(AsImage(result).GetImageSize(), 6U);
        // The size is either limited to the data or, when it can't be counted, reported by an
        // exception. The catch makes sure that only the last case takes that way.
        try {
            EXPECT_LE(result->GetImageSize(), 6U);
        } catch (const InvalidArgumentException&) {
            EXPECT_STREQ(c.name, "too large to count");
        }
    }
}

// An image of six bytes in records that tell in different ways how much of the buffer holds data.
TEST_F(GrabResultPtr, NoImageClaimsMoreThanTheRecordSaysExists) {
    // A buffer size of 0 and a payload size of -1 count as unknown. One known size is enough for
    // an image, with neither there is none, and if both are known the image must fit both.
    const struct {
        const char* name;
        bool hasBuffer;
        size_t bufferSize;
        int64_t payloadSize;
        bool holds;
    } cases[] = {
        {"both sizes", true, 6, 6, true},
        {"only the payload size", true, 0, 6, true},
        {"only the buffer size", true, 6, -1, true},
        {"neither size", true, 0, -1, false},
        {"a payload beyond the buffer", true, 6, 4096, false},
        {"a short payload", true, 4096, 5, false},
        {"no buffer", false, 6, 6, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GrabResult record = MakeRecord(m_pixels);
        record.Fields().buffer = c.hasBuffer ? m_pixels.data() : nullptr;
        record.Fields().bufferSize = c.bufferSize;
        record.Fields().payloadSize = c.payloadSize;
        // 4096 / 6 gives 682 rows, or 4092 bytes. That fits the claimed payload of 4096, so only
        // the buffer size of 6 can rule the image out.
        record.Fields().sizeY = c.payloadSize == 4096 ? 4096 / 6 : 1;

        const IImage& image = record.GetImage();
        EXPECT_EQ(image.IsValid(), c.holds);
        EXPECT_EQ(image.GetBuffer() != nullptr && image.GetImageSize() != 0, c.holds);
        const CGrabResultPtr result = Retrieve(record);
        EXPECT_EQ(AsImage(result).IsValid(), c.holds);
        EXPECT_LE(result->GetImageSize(), c.hasBuffer ? 6U : 0U);
    }
}

// A client may write to the buffer that holds a descriptor, after the container has checked it.
TEST_F(GrabResultPtr, ComponentOfAGrabBufferChecksItsDataAgain) {
    std::string buffer = MakeContainer();
    const CKovraDataContainer container(MakeRecord(buffer, PayloadType_GenDC));
    // Copies the patched bytes back in place, so the string keeps its storage and the container's
    // view of it stays valid. The image now claims 4096 rows over the same six bytes.
    Patched(buffer, {{kPartAt + 44, 4, 4096}}).copy(buffer.data(), buffer.size());
    const CKovraDataComponent component = container.GetDataComponent(0);
    // The container was accepted earlier, so the new contradiction gives a blank component rather
    // than an exception.
    EXPECT_FALSE(component.IsValid());
    EXPECT_EQ(component.GetHeight() + component.GetDataSize(), 0U);
}

TEST_F(GrabResultPtr, SoundBufferDoesNotVouchForADescriptorApart) {
    std::string buffer = MakeContainer();
    GrabResult record = MakeRecord(buffer, PayloadType_GenDC);
    // Eight bytes are too few even for the 56 fixed bytes of a container header. The separate
    // descriptor counts, with no falling back on the sound one in the buffer.
    record.Fields().descriptorBytes = CSharedByteBuffer(8);
    EXPECT_THROWS_WITH(Retrieve(record)->GetDataContainer(), InvalidArgumentException, "Invalid data in GrabResult");
}

TEST_F(GrabResultPtr, ComponentKeepsTheResultAliveAndShowsItsCorrectedFormat) {
    std::optional<CKovraDataComponent> component;
    {
        GrabResult record = MakeRecord(m_pixels);
        record.Fields().offsetX = -1;
        const CGrabResultPtr result = Retrieve(record);
        // The record is changed after the result was filled, and the component must show the new
        // values. Three Mono16 pixels take the same six bytes, so the image still fits.
        m_impl.Record().width = 3;
        m_impl.Record().pixelType = PixelType_Mono16;
        component = result->GetDataComponent(ComponentType_Intensity).at(0);
        EXPECT_FALSE(result.IsUnique());
    }
    // The result pointer is gone at the end of the block, but the component still holds the
    // result, so nothing has been returned.
    EXPECT_EQ(m_returns, 0);
    EXPECT_EQ(component->GetData(), m_pixels.data());
    EXPECT_EQ(std::tuple(component->GetWidth(), component->GetOffsetX(), component->GetPixelType()),
              std::tuple(3U, 0U, PixelType_Mono16));
    EXPECT_TRUE(static_cast<const IImage&>(*component).IsUnique());

    component.reset();
    EXPECT_EQ(m_returns, 1);
    EXPECT_TRUE(m_buffer.expired());
}

TEST_F(GrabResultPtr, IsUniqueOnlyWithoutOtherReferencesToResultOrBuffer) {
    CGrabResultPtr result = Retrieve(MakeRecord(m_pixels));
    // Assigning a pointer to itself must neither drop the only reference nor add one. The cast
    // selects copy assignment and avoids a warning about self-assignment.
    result = std::as_const(result);
    EXPECT_TRUE(result.IsUnique());
    EXPECT_FALSE(CGrabResultPtr(result).IsUnique());

    const CGrabResultPtr moved(std::move(result));
    EXPECT_TRUE(AsImage(moved).IsUnique());
    // One more reference to the buffer alone is enough to end uniqueness, even though the result
    // still has a single owner.
    const std::shared_ptr<CBufferData> buffer = m_buffer.lock();
    EXPECT_FALSE(moved.IsUnique());
}

TEST_F(GrabResultPtr, RefillingCopyingAndConvertingAllocateNothing) {
    GrabResult record = MakeRecord(m_pixels);
    record.Fields().errorDescription = std::string(500, 'e').c_str();
    record.Fields().descriptorBytes = CSharedByteBuffer(8);
    // A first round lets the result object acquire storage for the long text and the descriptor.
    // Clearing must keep that storage for the second round to need none.
    Retrieve(record);
    // Creating these two allocates their reference counts, so it has to happen before the counter
    // starts.
    std::shared_ptr<CGrabResultData> owner = Own();
    std::shared_ptr<CBufferData> buffer = NewBuffer();

    const AllocationCounter allocations;
    {
        m_impl.Fill(record, std::move(buffer), {}, owner);
        CGrabResultPtr result;
        result = CGrabResultPtrImpl(std::move(owner));
        EXPECT_TRUE(AsImage(CGrabResultPtr(result)).IsValid());
    }
    EXPECT_EQ(allocations.Count(), 0U);
    // One return from the first round and one from the end of the block above.
    EXPECT_EQ(m_returns, 2);
}

TEST_F(GrabResultPtr, ThreadsShareOneEmptyNodeMapAndReturnTheResultOnce) {
    CGrabResultPtr result = Retrieve(MakeRecord(m_pixels));
    EXPECT_FALSE(result->IsChunkDataAvailable() || result->HasCRC() || result->CheckCRC());

    GenApi::INodeMap* nodeMaps[4] = {};
    {
        std::vector<std::jthread> threads;
        for (GenApi::INodeMap*& nodeMap : nodeMaps) {
            // Each thread holds its own copy of the pointer and writes to its own slot, so the
            // array needs no lock.
            threads.emplace_back([copy = result, &nodeMap] {
                nodeMap = &copy->GetChunkDataNodeMap();
                EXPECT_EQ(DataOf(copy->GetFirstImageDataComponent()), "pixels");
            });
        }
        // Released while the threads may still be running, so the last reference can go on any of
        // them. The jthreads join at the end of this block, before the slots and the count are
        // read.
        result.Release();
    }
    // The object has been returned by now, yet it answers with the same map that the threads saw.
    EXPECT_THAT(nodeMaps, testing::Each(&m_data.GetChunkDataNodeMap()));
    EXPECT_EQ(m_returns, 1);
}

TEST_F(GrabResultPtr, ChunkParserStaysWithTheResultAndCannotHoldBackItsBuffer) {
    const NodeMapPtr nodeMap = MakeNodeMap(R"(<Integer Name="ChunkWidth"><Value>2</Value></Integer>)");
    const auto parser = std::make_shared<testing::StrictMock<MockParser>>();
    EXPECT_CALL(*parser, GetChunkDataNodeMap()).WillRepeatedly(Return(nodeMap.get()));
    EXPECT_CALL(*parser, HasCRC()).WillOnce(Return(true));
    EXPECT_CALL(*parser, CheckCRC()).WillOnce(Return(true));
    // Detaching fails while the result is being returned. The exception must stay inside Clear,
    // which runs in a shared_ptr deleter, and the buffer must be let go all the same.
    EXPECT_CALL(*parser, DetachBuffer()).WillOnce(testing::Throw(std::runtime_error("stuck")));
    m_impl.AttachChunkParserToResult(parser);

    CGrabResultPtr result = Retrieve(MakeRecord(m_pixels));
    // The chunk's width of 2 replaces the one in the record.
    m_impl.ChunkImageNodes().Complete(m_impl.Record());
    EXPECT_EQ(result->GetWidth(), 2U);
    EXPECT_EQ(&result->GetChunkDataNodeMap(), nodeMap.get());
    EXPECT_TRUE(result->HasCRC() && result->CheckCRC());

    result.Release();
    EXPECT_TRUE(m_buffer.expired());
    // Clearing the result leaves the parser attached, ready for the next one.
    EXPECT_TRUE(m_data.IsChunkDataAvailable());
}

}  // namespace
}  // namespace Kovra::Test
