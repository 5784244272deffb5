#include "support/NotAFile.h"

#include <cerrno>
#include <fcntl.h>
#include <fstream>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <utility>

namespace Kovra::Test {

const char* NameOf(NotAFileKind kind) {
    switch (kind) {
        case NotAFileKind::Pipe: return "a pipe";
        case NotAFileKind::Folder: return "a folder";
        case NotAFileKind::LinkLoop: return "a link to itself";
        case NotAFileKind::OverTheCap: return "over the cap";
        case NotAFileKind::Endless: return "endless and of size 0";
    }
    return "?";
}

NotAFile::NotAFile(NotAFileKind kind, std::filesystem::path path, uint64_t cap) : m_path(std::move(path)) {
    switch (kind) {
        case NotAFileKind::Pipe:
            if (mkfifo(m_path.c_str(), 0600) != 0) {
                throw std::system_error(errno, std::generic_category(), m_path);
            }
            m_writer = std::thread([this] { LetReadersThrough(); });
            break;
        case NotAFileKind::Folder: std::filesystem::create_directory(m_path); break;
        case NotAFileKind::LinkLoop: std::filesystem::create_symlink(m_path.filename(), m_path); break;
        case NotAFileKind::OverTheCap:
            // Sparse, so it costs no disk space.
            std::ofstream(m_path).put('<');
            std::filesystem::resize_file(m_path, cap + 1);
            break;
        // Reading it goes through the whole address space of the reader, eight bytes for each page.
        case NotAFileKind::Endless: std::filesystem::create_symlink("/proc/self/pagemap", m_path); break;
    }
}

NotAFile::~NotAFile() {
    if (m_writer.joinable()) {
        m_ending = true;
        // Stands in for the reader that the writer waits for, until the writer has gone.
        const int reader = open(m_path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        m_writer.join();
        close(reader);
    }
    std::error_code ignored;
    std::filesystem::remove(m_path, ignored);
}

void NotAFile::LetReadersThrough() {
    for (;;) {
        // Returns once there is a reader.
        const int writer = open(m_path.c_str(), O_WRONLY | O_CLOEXEC);
        if (writer < 0 && errno == EINTR) {
            continue;
        }
        const bool ending = writer < 0 || m_ending;
        // A reader of the code under test is held in its first read until the close, so the note comes first.
        m_opened = m_opened || !ending;
        if (writer >= 0) {
            close(writer);
        }
        if (ending) {
            return;
        }
    }
}

}  // namespace Kovra::Test
