#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <thread>

namespace Kovra::Test {

/// What may lie where a file is expected, and is none that can be read whole: no regular file; a sparse file larger
/// than the reader's cap; a link to a regular file that reports a size of 0 and never ends.
enum class NotAFileKind { Pipe, Folder, LinkLoop, OverTheCap, Endless };

inline constexpr NotAFileKind kNotAFileKinds[] = {NotAFileKind::Pipe, NotAFileKind::Folder, NotAFileKind::LinkLoop};
inline constexpr NotAFileKind kAllNotAFileKinds[] = {NotAFileKind::Pipe, NotAFileKind::Folder, NotAFileKind::LinkLoop,
                                                     NotAFileKind::OverTheCap, NotAFileKind::Endless};

/// Whether it is a regular file once links are followed.
inline bool IsRegular(NotAFileKind kind) { return kind == NotAFileKind::OverTheCap || kind == NotAFileKind::Endless; }

const char* NameOf(NotAFileKind kind);

/// Lies at a path for as long as it lives. Nothing is ever held up by the pipe: a thread opens it for writing, which
/// lets an open for reading return, takes note, and closes it again, so that the reading sees its end at once.
class NotAFile {
public:
    /// \p cap is what the reader reads at most; a file over the cap holds a byte more.
    NotAFile(NotAFileKind kind, std::filesystem::path path, uint64_t cap = 0);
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
