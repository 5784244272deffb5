/*
 * Checks the reading and writing of GenDC container files: the exact bytes written, which
 * descriptors are accepted or refused, and what becomes of the container and the file when a call
 * fails. Most tests start from the sound container that MakeContainer builds, overwrite a few
 * header fields through Patched, and load the result. SavedBytes turns a container back into
 * bytes, so comparing them with the input shows that nothing was lost, or that a failed load
 * changed nothing. Patch offsets count from the start of the container, and the named constants
 * mark where the component header, the part header and the data begin.
 */
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include <gmock/gmock.h>

#include <kovra/KovraDataContainer.h>

#include "imagedata/Payloads.h"
#include "support/AllocationCounter.h"
#include "support/ChildProcess.h"
#include "support/LogCapture.h"
#include "support/Throws.h"

namespace Kovra::Test {
namespace {

using namespace std::string_literals;

// One row of a table: the name identifies the row in a failure message, and its patches are
// applied together to a fresh sound container.
struct Variant {
    const char* name;
    std::vector<Patch> patches;
};

// Only the two type bytes change, so the rest of the header still describes a six-byte Mono8 image
// unless further patches follow.
Patch PartType(uint16_t type) { return {kPartAt, 2, type}; }
// A part of type 0x4000 is refused while its format is still Mono8, so the metadata rows pair
// their type with this patch.
const Patch kData8{kPartAt + 8, 4, PixelType_Data8};

// A part gives the position of its data twice, as flow offset at 16 and as data offset at 32, and
// the two must agree. Moving both together leaves the range itself as the only thing wrong.
std::vector<Patch> PartData(uint64_t offset, uint64_t size) {
    return {{kPartAt + 16, 8, offset}, {kPartAt + 24, 8, size}, {kPartAt + 32, 8, offset}};
}

TEST(ContainerFile, PlainImageIsSavedAsTheseBytes) {
    std::string buffer = "abc.def.+ beyond the payload";
    GrabResult record = MakeRecord(buffer);
    GrabResultFields& fields = record.Fields();
    // Two rows of 3 + 1 bytes make eight, and the vertical padding adds two. The buffer's text
    // after these ten bytes must not reach the file.
    fields.payloadSize = 10;
    fields.sizeX = 3;
    fields.sizeY = 2;
    fields.offsetX = 0x11;
    // A negative offset is written as its 32-bit two's complement, FF FF FF FF.
    fields.offsetY = -1;
    fields.paddingX = 1;
    fields.paddingY = 2;
    fields.timeStamp = 0x8877665544332211;

    // The s suffix keeps the embedded zero bytes, whereas a plain C string would end at the first
    // one. The headers take 64 + 56 + 56 = 176 bytes, the 0xB0 that appears both as descriptor
    // size and as data offset.
    const std::string expected =
        "GNDC\x01\x01\0\0"                  // signature, version
        "\0\x10\0\0\x40\0\0\0"              // container header, flags, header size
        "\0\0\0\0\0\0\0\0"                  // ID
        "\0\0\0\0\0\0\0\0"                  // variable fields
        "\x0A\0\0\0\0\0\0\0"                // data size
        "\xB0\0\0\0\0\0\0\0"                // data offset
        "\xB0\0\0\0\x01\0\0\0"              // descriptor size, component count
        "\x40\0\0\0\0\0\0\0"                // component offset
        "\0\x20\0\0\x38\0\0\0"              // component header, flags, header size
        "\0\0\0\0\0\0\0\0"                  // source
        "\x11\0\0\0\xFF\xFF\xFF\xFF"        // region offsets
        "\x11\x22\x33\x44\x55\x66\x77\x08"  // timestamp without its top bit
        "\x01\0\0\0\0\0\0\0"                // intensity
        "\x01\0\x08\x01\0\0\x01\0"          // Mono8, part count
        "\x78\0\0\0\0\0\0\0"                // part offset
        "\0\x42\0\0\x38\0\0\0"              // part header, flags, header size
        "\x01\0\x08\x01\0\0\0\0"            // Mono8, flow
        "\xB0\0\0\0\0\0\0\0"                // flow offset
        "\x0A\0\0\0\0\0\0\0"                // data size
        "\xB0\0\0\0\0\0\0\0"                // data offset
        "\x03\0\0\0\x02\0\0\0"              // width, height
        "\x01\0\x02\0\0\0\0\0"              // paddings
        "abc.def.+ "s;

    const CKovraDataContainer container(record);
    EXPECT_EQ(SavedBytes(container), expected);
    // A second save with the same outcome shows that the first left the container as it was.
    EXPECT_EQ(SavedBytes(container), expected);
    // The component points into the grab buffer itself, so that buffer has to outlive the use of
    // the container.
    EXPECT_EQ(container.GetDataComponent(0).GetData(), buffer.data());
    EXPECT_EQ(SavedBytes(LoadBytes(expected)), expected);
}

TEST(ContainerFile, LoadingHoldsOneCopyThatCanReplaceItsFile) {
    const std::string bytes = MakeContainer({{.parts = {std::string(1 << 20, 'x')}}});
    const TempDir folder;
    // The trailing text lies past the end of the container, so loading must ignore it and saving
    // must drop it.
    const std::filesystem::path file = folder.Write("large.gendc", bytes + "trailing");

    // Counting starts once the input exists, so the test's own strings are not measured.
    const AllocationCounter allocations;
    const CKovraDataContainer container(file.c_str());
    // The file being replaced is the one the data came from. The container must hold the data
    // itself by now, or truncating the file would destroy it.
    container.Save(file.c_str());
    // The limit leaves 4096 bytes for everything besides one copy, so a second megabyte buffer in
    // either step would exceed it.
    EXPECT_LT(allocations.Bytes(), bytes.size() + 4096);
    // Comparing inside EXPECT_TRUE keeps a mismatch from printing megabytes of text.
    EXPECT_TRUE(ReadFile(file) == bytes);
}

TEST(ContainerFile, AcceptsEveryKindOfPart) {
    // In the row with the shortest header, the part header ends after 40 bytes, so the 9 at offset
    // 52 lies outside it; in a 56-byte header that field must be zero. In the last row the data
    // size is 0, so an offset of 1 << 20 passes although the whole container has only 182 bytes.
    const Variant variants[] = {
        {"chunk metadata", {PartType(0x4000), kData8}},
        {"XML metadata", {PartType(0x4001), kData8}},
        {"one dimension", {PartType(0x4100), kData8}},
        {"JPEG", {PartType(0x4201)}},
        {"JPEG 2000", {PartType(0x4202)}},
        {"custom metadata in the shortest header", {PartType(0x40F3), {kPartAt + 4, 4, 40}, {kPartAt + 52, 4, 9}}},
        {"custom, one dimension", {PartType(0x41FF)}},
        {"custom, two dimensions", {PartType(0x42F0)}},
        {"custom", {PartType(0x4F12)}},
        {"later minor version and variable fields", {{5, 1, 9}, {24, 1, 0xFF}}},
        {"no rows and no data, wherever",
         {{kPartAt + 16, 8, 1 << 20}, {kPartAt + 24, 8, 0}, {kPartAt + 32, 8, 1 << 20}, {kPartAt + 44, 4, 0}}},
    };
    for (const Variant& variant : variants) {
        EXPECT_NO_THROW(LoadBytes(Patched(MakeContainer(), variant.patches))) << variant.name;
    }

    // This part type has fields past the usual 56 bytes, so the part header grows to 64 and the
    // descriptor from 176 to 184. The patched flags at offset 58 lie in that extra space.
    const auto h264 = [](uint64_t flags) {
        return Patched(MakeContainer({{}}, 8),
                       {PartType(0x4203), {48, 4, 184}, {kPartAt + 4, 4, 64}, {kPartAt + 58, 1, flags}});
    };
    EXPECT_NO_THROW(LoadBytes(h264(63)));
    EXPECT_THROW(LoadBytes(h264(64)), RuntimeException);
}

TEST(ContainerFile, MalformedDescriptorIsRejectedInAFileAndInAPayload) {
    // A bit that is lost on truncation to 32 bits: a check made on a shortened offset or type
    // would see a sound value.
    constexpr uint64_t kHigh = uint64_t{1} << 32;
    // The sound container has a 176-byte descriptor and 6 data bytes, 182 in all, so many rows
    // miss a limit by one: 7 bytes of data would end at 183. Others aim at sums that wrap: 176 +
    // (UINT64_MAX - 100) is 75 in 64 bits, and 0x20000001 offsets of 8 bytes each seem to take 8
    // bytes in 32 bits.
    const Variant variants[] = {
        {"signature", {{3, 1, 'X'}}},
        {"version", {{4, 1, 2}}},
        {"reserved 7", {{7, 1, 1}}},
        {"reserved 25", {{25, 1, 1}}},
        {"reserved 27", {{27, 1, 1}}},
        {"reserved 31", {{31, 1, 1}}},
        {"container type", {{8, 2, 0x1001}}},
        {"container header too short", {{12, 4, 63}}},
        {"container header too long", {{12, 4, 177}}},
        {"data beyond the end", {{32, 8, 7}}},
        {"data size that wraps", {{32, 8, UINT64_MAX - 100}}},
        {"data before the start", {{40, 8, UINT64_MAX}}},
        {"data among the headers", {{40, 8, 175}}},
        {"descriptor too short", {{48, 4, 175}}},
        {"descriptor beyond the end", {{48, 4, 183}}},
        {"no component", {{52, 4, 0}}},
        {"component count that wraps", {{52, 4, 0x20000001}}},
        {"component offset with high bits", {{56, 8, kHigh + kComponentAt}}},
        {"component type", {{kComponentAt, 2, 0x2001}}},
        {"component header too short", {{kComponentAt + 4, 4, 55}}},
        {"component header size that wraps", {{kComponentAt + 4, 4, UINT32_MAX}}},
        {"headers that overlap", {{kComponentAt + 4, 4, 64}}},
        {"type 10", {{kComponentAt + 32, 8, 10}}},
        {"type 0xFFFF", {{kComponentAt + 32, 8, 0xFFFF}}},
        {"type with high bits", {{kComponentAt + 32, 8, kHigh + 1}}},
        {"no part", {{kComponentAt + 46, 2, 0}}},
        {"part offset with high bits", {{kComponentAt + 48, 8, kHigh + kPartAt}}},
        {"part type", {PartType(0x4204)}},
        {"part flags", {{kPartAt + 2, 2, 1}}},
        {"part header too short", {{kPartAt + 4, 4, 32}}},
        {"part header of odd size", {{kPartAt + 4, 4, 52}}},
        {"part fields beyond the descriptor", {{kPartAt + 4, 4, 40}, {48, 4, 160}}},
        {"H.264 field beyond the descriptor", {PartType(0x4203)}},
        {"no format", {{kPartAt + 8, 4, 0}}},
        {"part reserved 12", {{kPartAt + 12, 2, 1}}},
        {"part reserved 52", {{kPartAt + 52, 4, 1}}},
        {"flow 1", {{kPartAt + 14, 2, 1}}},
        {"flow offset", {{kPartAt + 16, 8, kDataAt + 1}}},
        {"metadata that is not Data8", {PartType(0x4000)}},
        {"metadata with rows", {PartType(0x4000), kData8, {kPartAt + 50, 2, 1}}},
        {"part data beyond the end", PartData(kDataAt + 1, 6)},
        {"part data offset with high bits", PartData(kHigh + kDataAt, 6)},
        {"part data that wraps", PartData(UINT64_MAX, 2)},
    };
    for (const Variant& variant : variants) {
        SCOPED_TRACE(variant.name);
        std::string bytes = Patched(MakeContainer(), variant.patches);
        EXPECT_THROWS_WITH(LoadBytes(bytes), RuntimeException, "(Invalid file contents)");
        // The same bytes are refused as a grab payload too, but as an invalid argument, since no
        // file is involved.
        EXPECT_THROWS_WITH(MakeRecord(bytes, PayloadType_GenDC).GetDataContainer(), InvalidArgumentException,
                           "Invalid data in GrabResult");
    }
}

TEST(ContainerFile, HeadersThatAreListedAgainAndAgainCannotStallALoad) {
    // A million components of 65535 parts each, all of them the same two headers.
    constexpr size_t kComponents = 1 << 20;
    constexpr size_t kParts = 0xFFFF;
    // A header is its fixed fields plus 8 bytes for each child offset: 56 + 8 x 1048576 = 8388664
    // bytes for the container, then 48 + 8 x 65535 for the component.
    constexpr size_t kComponent = 56 + 8 * kComponents;
    constexpr size_t kPart = kComponent + 48 + 8 * kParts;
    // Parts of size 0 need no data in the file, so the input can consist of headers alone.
    const std::string sound = Patched(MakeContainer(), PartData(0, 0));
    const auto repeated = [](uint64_t offset, size_t count) {
        const std::vector<uint64_t> offsets(count, offset);
        return std::string(reinterpret_cast<const char*>(offsets.data()), count * 8);
    };
    const std::string bytes = sound.substr(0, 56) + repeated(kComponent, kComponents) + sound.substr(kComponentAt, 48) +
                              repeated(kPart, kParts) + sound.substr(kPartAt, 56);
    // Sizes and counts must match the stretched headers, or the load would already fail on those.
    // Following each listed offset would mean 1048576 x 65535 part visits, nearly 69 billion, for
    // a file of under 9 MB.
    const std::vector<Patch> sizes = {{12, 4, kComponent},
                                      {40, 8, 0},
                                      {48, 4, bytes.size()},
                                      {52, 4, kComponents},
                                      {kComponent + 4, 4, kPart - kComponent},
                                      {kComponent + 46, 2, kParts}};
    EXPECT_THROWS_WITH(LoadBytes(Patched(bytes, sizes)), RuntimeException, "(Invalid file contents)");
}

/// The bytes that this process has read from files so far.
uint64_t BytesReadSoFar() {
    // The kernel's rchar entry grows by what read calls return, even from the page cache. The loop
    // steps through pairs of name and value and stops with that entry's value in count.
    std::ifstream io("/proc/self/io");
    std::string name;
    uint64_t count = 0;
    while (io >> name >> count && name != "rchar:") {
    }
    return count;
}

TEST(ContainerFile, ALargeFileIsCheckedAgainstItsHeaderBeforeItIsRead) {
    constexpr uint64_t kGiB = uint64_t{1} << 30;
    const std::string sound = MakeContainer();
    // The middle rows claim 2 GiB in files of 1 GiB. In the last row 176 + UINT64_MAX wraps to
    // 175, which would pass for an end inside the file.
    const struct {
        const char* name;
        std::string start;
        uint64_t size;
    } files[] = {
        {"no container", "", 3 * kGiB},
        {"a descriptor beyond the end", Patched(sound, {{48, 4, 2 * kGiB}}), kGiB},
        {"data beyond the end", Patched(sound, {{32, 8, 2 * kGiB}}), kGiB},
        {"data before the start", Patched(sound, {{40, 8, UINT64_MAX}}), kGiB},
        {"data whose end passes 2^64", Patched(sound, {{32, 8, UINT64_MAX}}), kGiB},
    };
    const TempDir folder;
    for (const auto& file : files) {
        SCOPED_TRACE(file.name);
        const std::filesystem::path path = folder.Write("large", file.start);
        // Sparse, so it costs no disk space.
        std::filesystem::resize_file(path, file.size);
        CKovraDataContainer container;
        // The counter covers the whole process, so only the difference across the load tells what
        // the load read.
        const uint64_t before = BytesReadSoFar();
        EXPECT_THROWS_WITH(container.Load(path.c_str()), RuntimeException, "(Invalid file contents)");
        // Reading a whole file would add at least 1 GiB. The limit of 1 MiB leaves room for the
        // headers and for reading the counter.
        EXPECT_LT(BytesReadSoFar() - before, uint64_t{1} << 20);
    }
}

TEST(ContainerFile, FileCutAtAnyLengthLeavesTheContainerAsItWas) {
    const std::string whole = MakeContainer({kMetadata, {.parts = {"one", "two"}}});
    const TempDir folder;
    // One container goes through all the failing loads, so anything that one of them left behind
    // would show in the comparison after the loop.
    CKovraDataContainer container = LoadBytes(MakeContainer());
    // The loop stops one byte short of the whole file. Each length is written as a new file, so
    // the work grows with the square of the size and the input has to stay small.
    for (size_t length = 0; length < whole.size(); ++length) {
        EXPECT_THROWS_WITH(container.Load(folder.Write("cut", whole.substr(0, length)).c_str()), RuntimeException,
                           length == 0 ? "(Invalid file size)" : "(Invalid file contents)");
    }
    EXPECT_EQ(SavedBytes(container), MakeContainer());

    container.Load(folder.Write("whole", whole).c_str());
    EXPECT_EQ(SavedBytes(container), whole);
}

TEST(ContainerFile, ReportsAndLogsWhyAPathCannotBeUsed) {
    RunInChildProcess([] {
        const LogCapture log;
        const TempDir folder;
        // The %s must appear unchanged in the exception and in the log, which fails if the path is
        // used as a format string.
        const std::string missing = folder.Path() / "no %s folder" / "file";
        const std::string pipe = folder.Path() / "pipe";
        // Opening a pipe for reading normally blocks until a writer appears, so a load that simply
        // opened it would hang here.
        ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
        CKovraDataContainer container = LoadBytes(MakeContainer());

        const std::string notLoaded =
            "Could not load container from file '" + missing + "'. (No such file or directory)";
        EXPECT_THROWS_WITH(container.Load(missing.c_str()), RuntimeException, notLoaded);
        EXPECT_THROWS_WITH(container.Load(folder.Path().c_str()), RuntimeException, "(Is a directory)");
        EXPECT_THROWS_WITH(container.Load(pipe.c_str()), RuntimeException, "Could not load container");
        EXPECT_THROWS_WITH(container.Load(""), InvalidArgumentException, "Invalid filename.");

        const std::string notSaved = "Could not write container to file '" + missing + "'. (No such file or directory)";
        EXPECT_THROWS_WITH(container.Save(missing.c_str()), RuntimeException, notSaved);
        EXPECT_THROWS_WITH(container.Save(folder.Path().c_str()), RuntimeException, "(Is a directory)");
        EXPECT_THROWS_WITH(container.Save(""), InvalidArgumentException, "Invalid filename.");

        EXPECT_EQ(SavedBytes(container), MakeContainer());
        EXPECT_THAT(log.Text(), testing::AllOf(testing::HasSubstr(notLoaded), testing::HasSubstr(notSaved)));
    });
}

TEST(ContainerFile, FileWithoutPermissionsIsNeitherLoadedNorReplaced) {
    RunInChildProcess([] {
        using std::filesystem::perms;
        const TempDir folder;
        const std::filesystem::path file = folder.Write("locked", MakeContainer({kMetadata}));
        // Others may enter the folder but not write to it. An ordinary user therefore reaches the
        // file, is refused by the file's own permissions, and cannot put a new file in its place.
        std::filesystem::permissions(folder.Path(), perms::owner_all | perms::group_exec | perms::others_exec);
        std::filesystem::permissions(file, perms::none);
        CKovraDataContainer container = LoadBytes(MakeContainer());

        {
            // Root bypasses permission bits, so these checks need an ordinary user. GTEST_SKIP
            // returns from the lambda.
            const OrdinaryUser user;
            if (!user) {
                GTEST_SKIP() << "cannot become an ordinary user";
            }
            EXPECT_THROWS_WITH(container.Load(file.c_str()), RuntimeException, "(Permission denied)");
            EXPECT_THROWS_WITH(container.Save(file.c_str()), RuntimeException, "(Permission denied)");
        }
        EXPECT_EQ(SavedBytes(container), MakeContainer());
    });
}

TEST(ContainerFile, FullDiskFailsTheSave) {
    // A small image fails only when the file is closed.
    for (const size_t size : {1, 1 << 20}) {
        std::string buffer(size, 'x');
        EXPECT_THROWS_WITH(MakeRecord(buffer).GetDataContainer().Save("/dev/full"), RuntimeException,
                           "(No space left on device)");
    }
}

TEST(ContainerFile, SaveThatWouldLoseAPartLeavesTheFileAlone) {
    // The container claims 5 bytes of data while its part uses 6. Loading accepts this, but a
    // saved file would lack the last byte.
    const CKovraDataContainer container = LoadBytes(Patched(MakeContainer(), {{32, 8, 5}}));
    const TempDir folder;
    const std::filesystem::path file = folder.Write("old", "precious");
    EXPECT_THROWS_WITH(container.Save(file.c_str()), RuntimeException, "outside the container's data");
    // The refusal has to come before the file is opened for writing, since that would already
    // empty it.
    EXPECT_EQ(ReadFile(file), "precious");
}

}  // namespace
}  // namespace Kovra::Test
