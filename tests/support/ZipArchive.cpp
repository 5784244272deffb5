#include "support/ZipArchive.h"

#include <cstring>
#include <string_view>

#include <zip.h>

#include "support/TempDir.h"

namespace Kovra::Test {

std::string Zip(const ZipFiles& files) {
    const TempDir folder;
    const std::filesystem::path path = folder.Path() / "description.zip";
    zip_t* const archive = zip_open(path.c_str(), ZIP_CREATE, nullptr);
    for (const auto& [name, content] : files) {
        zip_file_add(archive, name, zip_source_buffer(archive, content.data(), content.size(), 0), 0);
    }
    zip_close(archive);
    return ReadFile(path);
}

std::string StatingSize(std::string archive, uint32_t size) {
    // Where the local header and the central directory state the size, past their signatures.
    const struct {
        std::string_view signature;
        size_t sizeOffset;
    } headers[] = {{"PK\3\4", 22}, {"PK\1\2", 24}};
    for (const auto& [signature, offset] : headers) {
        std::memcpy(archive.data() + archive.find(signature) + offset, &size, sizeof size);
    }
    return archive;
}

}  // namespace Kovra::Test
