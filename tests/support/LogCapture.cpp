/*
 * Points logging at a file in the capture's own temporary folder, from which Text reads it back.
 */
#include "support/LogCapture.h"

#include <kovra/Logging.h>

namespace Kovra::Test {
namespace {

constexpr char kFileName[] = "kovra.log";

}  // namespace

LogCapture::LogCapture() {
    CLogging::InitializeLogging();
    CLogging::ConfigureLoggingFromString("level.kovra = debug\nfile = " + (m_folder.Path() / kFileName).string());
    dvlog::LogEnable(true);
}

LogCapture::~LogCapture() {
    // Configuring would bring logging up again after KovraTerminate.
    if (GenICam::CLog::GetLoggerFactory() != nullptr) {
        // Members outlive the destructor's body, so the configuration changes while the folder
        // still exists.
        CLogging::ConfigureLoggingFromString("");
    }
}

std::string LogCapture::Text() const { return ReadFile(m_folder.Path() / kFileName); }

}  // namespace Kovra::Test
