/*
 * Makes a uniquely named folder, writes files into it and removes it with all its content.
 */
#include "support/TempDir.h"

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <system_error>

namespace Kovra::Test {

TempDir::TempDir() {
    std::string name = std::filesystem::temp_directory_path() / "kovra-test-XXXXXX";
    // Replaces the X characters in place, hence the mutable string.
    if (mkdtemp(name.data()) == nullptr) {
        throw std::system_error(errno, std::generic_category(), name);
    }
    m_path = name;
}

TempDir::~TempDir() {
    // Keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}

std::filesystem::path TempDir::Write(const std::filesystem::path& name, std::string_view content) const {
    std::filesystem::path path = m_path / name;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream file;
    // Set before opening, so that a failure to open, write or close throws.
    file.exceptions(std::ios::failbit | std::ios::badbit);
    file.open(path, std::ios::binary);
    file << content;
    file.close();
    return path;
}

std::string ReadFile(const std::filesystem::path& path) {
    std::ostringstream content;
    // A missing or empty file yields an empty string.
    content << std::ifstream(path, std::ios::binary).rdbuf();
    return content.str();
}

}  // namespace Kovra::Test
