#include <filesystem>
#include <system_error>

#include <kovra/internal/RegularFile.h>

namespace Kovra {

bool IsRegularFile(const char* path) {
    std::error_code error;
    return path != nullptr && std::filesystem::is_regular_file(path, error);
}

}  // namespace Kovra
