#pragma once

#include <atomic>
#include <filesystem>
#include <thread>

namespace Kovra::Test {

/// What may lie where a file is expected, and is none.
enum class NotAFileKind { Pipe, Folder, LinkLoop };

inline constexpr NotAFileKind kNotAFileKinds[] = {NotAFileKind::Pipe, NotAFileKind::Folder, NotAFileKind::LinkLoop};

const char* NameOf(NotAFileKind kind);

/// Lies at a path for as long as it lives. Nothing is ever held up by the pipe: a thread opens it for writing, which
/// lets an open for reading return, takes note, and closes it again, so that the reading sees its end at once.
class NotAFile {
public:
    NotAFile(NotAFileKind kind, std::filesystem::path path);
    ~NotAFile();
    NotAFile(const NotAFile&) = delete;
    NotAFile& operator=(const NotAFile&) = delete;

    /// Whether anything has opened the pipe for reading so far. It is known by the time that the first read returns.
    bool WasOpened() const { return m_opened; }

private:
    void LetReadersThrough();

    std::filesystem::path m_path;
    std::atomic<bool> m_ending = false;
    std::atomic<bool> m_opened = false;
    std::thread m_writer;
};

}  // namespace Kovra::Test
