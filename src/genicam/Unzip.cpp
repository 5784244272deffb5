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

}  // namespace

GenICam::gcstring UnzipDescription(const void* data, size_t size) {
    const auto archive = Open(data, size);
    const Owned<zip_file_t, zip_fclose> file(zip_fopen_index(archive.get(), FindXmlFile(archive.get()), 0));
    if (!file) {
        Fail(zip_strerror(archive.get()));
    }

    // Read to the end, where the checksum is tested, rather than trusting the size that the archive states.
    GenICam::gcstring content;
    std::array<char, 16384> block;
    while (const zip_int64_t count = zip_fread(file.get(), block.data(), block.size())) {
        if (count < 0) {
            Fail(zip_file_strerror(file.get()));
        }
        if (content.size() + static_cast<size_t>(count) > kMaxUnpackedSize) {
            Fail("its XML file is larger than 64 MiB");
        }
        content += std::string_view(block.data(), static_cast<size_t>(count));
    }
    return content;
}

}  // namespace GenApi
