#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace Kovra::Test {

/// A fresh folder that is removed with all its content.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& Path() const { return m_path; }

    /// Writes a file, with the folders that lead to it, and returns its full path.
    std::filesystem::path Write(const std::filesystem::path& name, std::string_view content) const;

private:
    std::filesystem::path m_path;
};

/// The bytes of a file; empty if there is none.
std::string ReadFile(const std::filesystem::path& path);

}  // namespace Kovra::Test
