#pragma once

#include <cstdint>
#include <string>

#include <genicam/Export.h>

namespace Kovra {

/// Whether \p path leads to a regular file once links are followed; a pipe, a device, a folder, a loop of links and a
/// missing file do not. Nothing is opened, so the answer never waits. Ask it before opening a file that somebody else
/// has named: opening a pipe waits for a writer, and reading a device such as /dev/zero never ends.
KOVRA_API bool IsRegularFile(const char* path);

/// The most that the library reads of a file that somebody else has named, by what the file is for.
/// Settings, binding rules, a logging configuration, and any file read by textFileToString().
inline constexpr uint64_t kMaxTextFileSize = uint64_t{16} << 20;
/// A camera description: as much as a zipped one may unpack to.
inline constexpr uint64_t kMaxDescriptionFileSize = uint64_t{64} << 20;
/// A GenDC container file, which holds images.
inline constexpr uint64_t kMaxContainerFileSize = uint64_t{4} << 30;

/// Why ReadRegularFile() has read nothing.
enum class FileRefusal { None, NoRegularFile, TooLarge, Unreadable };

/// For a message: "no regular file", "larger than 16 MiB" or "unreadable".
KOVRA_API std::string DescribeRefusal(FileRefusal refusal, uint64_t cap);

/// Reads the whole of the regular file at \p path into \p content, unless it holds more than \p cap bytes. However
/// large or small a size the file reports, no more than a little over \p cap bytes are read: a sparse file may report
/// terabytes, and a file under /proc reports 0 and may never end. On a refusal \p content is empty.
KOVRA_API FileRefusal ReadRegularFile(const char* path, uint64_t cap, std::string& content);

}  // namespace Kovra
