/*
 * Forwards printf-style messages to GenICam loggers, but only between InitializeLogging and
 * DeInitializeLogging. One atomic flag records that state: a CLogging asks for its logger only if
 * the flag is set at construction, and each message tests the flag again before it touches the
 * logger. An object built while the flag is clear keeps a null logger and stays silent even after
 * a later start. The configuring functions start logging themselves if there is no logger factory,
 * and they all end in the gcstring overload of ConfigureLoggingFromString.
 */
#include <atomic>

#include <kovra/Logging.h>
#include <kovra/Utilities.h>

namespace Kovra {
namespace {

using GenICam::CLog;
using GenICam::ILogger;

// Constant-initialised, so a CLogging built during the static initialisation of another source
// file already reads a valid false.
constinit std::atomic<bool> g_loggingInitialized = false;

void InitializeUnlessUp() {
    if (CLog::GetLoggerFactory() == nullptr) {
        CLogging::InitializeLogging();
    }
}

}  // namespace

CLogging::CLogging(const char* name) : m_logger(g_loggingInitialized ? CLog::GetLogger(name) : nullptr) {}

void CLogging::InitializeLogging() {
    // Asking for any logger brings GenICam logging up.
    CLog::Exist("DUMMY");
    g_loggingInitialized = true;
}

void CLogging::DeInitializeLogging() {
    // Cleared before the shutdown, so that a message begun from here on is dropped instead of
    // going to its logger.
    g_loggingInitialized = false;
    CLog::ShutDown();
}

void CLogging::ConfigureLoggingFromString(const gcstring& text) {
    InitializeUnlessUp();
    // Another thread may have shut logging down again.
    if (GenICam::ILoggerFactory* factory = CLog::GetLoggerFactory()) {
        factory->ConfigureFromString(text.c_str());
    }
}

void CLogging::ConfigureLoggingFromString(const char* text) { ConfigureLoggingFromString(gcstring(text)); }

void CLogging::ConfigureLoggingFromFile(const gcstring& path) {
    InitializeUnlessUp();
    gcstring expandedPath = path;
    // The expansion changes its argument in place, hence the copy of the constant path.
    GenICam::ReplaceEnvironmentVariables(expandedPath, false);
    gcstring text;
    textFileToString(expandedPath, text);
    ConfigureLoggingFromString(text);
}

void CLogging::ConfigureLoggingFromFile(const char* path) { ConfigureLoggingFromFile(gcstring(path)); }

void CLogging::LogVA(ILogger::Priority priority, const char* format, va_list arguments) const {
    if (g_loggingInitialized && m_logger != nullptr && format != nullptr) {
        m_logger->LogVA(priority, format, arguments);
    }
}

void CLogging::debug(const char* format, ...) const {
    va_list arguments;
    va_start(arguments, format);
    LogVA(ILogger::Priority_Debug, format, arguments);
    va_end(arguments);
}

void CLogging::info(const char* format, ...) const {
    va_list arguments;
    va_start(arguments, format);
    LogVA(ILogger::Priority_Info, format, arguments);
    va_end(arguments);
}

void CLogging::warn(const char* format, ...) const {
    va_list arguments;
    va_start(arguments, format);
    LogVA(ILogger::Priority_Warning, format, arguments);
    va_end(arguments);
}

void CLogging::error(const char* format, ...) const {
    va_list arguments;
    va_start(arguments, format);
    LogVA(ILogger::Priority_Error, format, arguments);
    va_end(arguments);
}

}  // namespace Kovra
