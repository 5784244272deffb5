/*
 * Checks, opens and reads regular files under a size cap, and gives the reason for each failure as
 * a FileRefusal. ReadRegularFile gets its stream from OpenRegularFile, which compares the size
 * that the file system reports with the cap, and then counts the bytes that really arrive.
 */
#include <algorithm>
#include <array>
#include <filesystem>
#include <system_error>

#include <kovra/internal/RegularFile.h>

#include "runtime/OpenRegularFile.h"

namespace Kovra {

bool IsRegularFile(const char* path) {
    // Passing an error_code keeps a failed query from throwing; it then counts as no regular file.
    std::error_code error;
    return path != nullptr && std::filesystem::is_regular_file(path, error);
}

std::string DescribeRefusal(FileRefusal refusal, uint64_t cap) {
    switch (refusal) {
        case FileRefusal::None: return "read";
        case FileRefusal::NoRegularFile: return "no regular file";
        case FileRefusal::TooLarge:
            // The unit changes at 1 GiB: a cap of 64 << 20 gives "64 MiB", one of 2 << 30 gives "2
            // GiB".
            return "larger than " + (cap >= (uint64_t{1} << 30) ? std::to_string(cap >> 30) + " GiB"
                                                                : std::to_string(cap >> 20) + " MiB");
        case FileRefusal::Unreadable: return "unreadable";
    }
    // Reached only by a value outside the enumeration.
    return "unreadable";
}

FilePtr OpenRegularFile(const char* path, uint64_t cap, FileRefusal& refusal, uint64_t& reportedSize) {
    // Asked before opening, because opening a pipe would wait for a writer.
    if (!IsRegularFile(path)) {
        refusal = FileRefusal::NoRegularFile;
        return nullptr;
    }
    std::error_code error;
    reportedSize = std::filesystem::file_size(path, error);
    FilePtr file(error ? nullptr : std::fopen(path, "rbe"));
    // The null file is tested first, because a failed size query leaves the largest possible
    // number in reportedSize, which would otherwise pass for TooLarge.
    refusal = !file ? FileRefusal::Unreadable : reportedSize > cap ? FileRefusal::TooLarge : FileRefusal::None;
    return refusal == FileRefusal::None ? std::move(file) : nullptr;
}

FileRefusal ReadRegularFile(const char* path, uint64_t cap, std::string& content) {
    content.clear();
    FileRefusal refusal = FileRefusal::None;
    uint64_t reportedSize = 0;
    const FilePtr file = OpenRegularFile(path, cap, refusal, reportedSize);
    if (!file) {
        return refusal;
    }
    content.reserve(static_cast<size_t>(reportedSize));
    // A multiple of 8 bytes, as some files under /proc want.
    std::array<char, size_t{64} * 1024> piece{};
    while (const size_t length = std::fread(piece.data(), 1, piece.size(), file.get())) {
        // A file can grow after its size was asked, or report less than it yields, so the cap is
        // tested again before each append.
        if (content.size() + length > cap) {
            content = std::string();
            return FileRefusal::TooLarge;
        }
        content.append(piece.data(), length);
    }
    // fread returns 0 both at the end and on an error; only ferror tells them apart.
    if (std::ferror(file.get()) != 0) {
        content = std::string();
        return FileRefusal::Unreadable;
    }
    return FileRefusal::None;
}

}  // namespace Kovra
