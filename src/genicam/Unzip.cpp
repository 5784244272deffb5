#include "genicam/Unzip.h"

#include <array>
#include <memory>
#include <string_view>

#include <zip.h>

#include <genicam/Exception.h>

namespace GenApi {
namespace {

constexpr size_t kMaxUnpackedSize = size_t{64} << 20;

template <auto Release>
struct Releaser {
    void operator()(auto* object) const { Release(object); }
};

template <class T, auto Release>
using Owned = std::unique_ptr<T, Releaser<Release>>;

[[noreturn]] void Fail(const char* reason) {
    GENICAM_THROW(RuntimeException, "The ZIP archive of the description cannot be unpacked: %s.", reason);
}

Owned<zip_t, zip_discard> Open(const void* data, size_t size) {
    zip_error_t storage;
    zip_error_init(&storage);
    const Owned<zip_error_t, zip_error_fini> error(&storage);

    Owned<zip_source_t, zip_source_free> source(zip_source_buffer_create(data, size, 0, error.get()));
    Owned<zip_t, zip_discard> archive(source ? zip_open_from_source(source.get(), ZIP_RDONLY, error.get()) : nullptr);
    if (!archive) {
        Fail(zip_error_strerror(error.get()));
    }
    // The archive has taken over one reference to the source.
    zip_source_keep(source.get());
    return archive;
}

bool IsXmlName(std::string_view name) { return name.ends_with(".xml") || name.ends_with(".XML"); }

zip_uint64_t FindXmlFile(zip_t* archive) {
    const auto count = static_cast<zip_uint64_t>(zip_get_num_entries(archive, 0));
    for (zip_uint64_t index = 0; index < count; ++index) {
        if (const char* const name = zip_get_name(archive, index, ZIP_FL_ENC_RAW); name != nullptr && IsXmlName(name)) {
            return index;
        }
    }
    Fail("it holds no XML file");
}

/// What the archive says the file holds, which is only believed once that many bytes have been read.
zip_uint64_t StatedSize(zip_t* archive, zip_uint64_t index) {
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(archive, index, 0, &stat) != 0 || (stat.valid & ZIP_STAT_SIZE) == 0) {
        Fail("it does not state the size of its XML file");
    }
    return stat.size;
}

/// Up to \p count bytes; fewer only at the end of the file.
size_t Read(zip_file_t* file, char* into, size_t count) {
    size_t done = 0;
    while (done < count) {
        const zip_int64_t read = zip_fread(file, into + done, count - done);
        if (read < 0) {
            Fail(zip_file_strerror(file));
        }
        if (read == 0) {
            break;
        }
        done += static_cast<size_t>(read);
    }
    return done;
}

}  // namespace

GenICam::gcstring UnzipDescription(const void* data, size_t size) {
    const auto archive = Open(data, size);
    const zip_uint64_t index = FindXmlFile(archive.get());
    const Owned<zip_file_t, zip_fclose> file(zip_fopen_index(archive.get(), index, 0));
    if (!file) {
        Fail(zip_strerror(archive.get()));
    }

    const zip_uint64_t stated = StatedSize(archive.get(), index);
    if (stated > kMaxUnpackedSize) {
        Fail("its XML file is larger than 64 MiB");
    }
    // The string grows with what is read, so that a size that the archive only states costs nothing. Reading goes on
    // to the end, where the checksum is tested.
    GenICam::gcstring content;
    std::array<char, 16384> block;
    while (const size_t count = Read(file.get(), block.data(), block.size())) {
        if (content.size() + count > stated) {
            Fail("its XML file is longer than the archive states");
        }
        content += std::string_view(block.data(), count);
    }
    if (content.size() != stated) {
        Fail("its XML file is shorter than the archive states");
    }
    return content;
}

}  // namespace GenApi
