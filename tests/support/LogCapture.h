#pragma once

#include <string>

#include "support/TempDir.h"

namespace Kovra::Test {

/// Switches logging on and sends all that the "kovra" loggers write, down to debug level, to a temporary file.
/// It works without KovraInitialize, and before or after it; KovraTerminate(true) ends the capture but keeps the text.
///
/// A category that the library first used while logging was off stays silent for the life of the process. ctest gives
/// each test a process of its own.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    /// What has been logged so far.
    std::string Text() const;

private:
    TempDir m_folder;
};

}  // namespace Kovra::Test
