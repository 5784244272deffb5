#include "support/ZipArchive.h"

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

}  // namespace Kovra::Test
