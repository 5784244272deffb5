#pragma once

#include <cstdarg>
#include <cstdint>

#include <genicam/Export.h>
#include <genicam/Log.h>
#include <kovra/Types.h>

/// Logging by category, for the library, its plug-ins and its clients. These functions never throw.
namespace dvlog {

/// How grave a message is. Any other value is written with a priority below that of LogLevel_Debug.
enum LogLevel : int {
    LogLevel_Debug = 16,
    LogLevel_Info = 32,
    LogLevel_Notice = 64,
    LogLevel_Warning = 128,
    LogLevel_Error = 256,
    LogLevel_Critical = 512
};

/// Switches the functions below on or off; KovraInitialize switches them on. Identifiers stay valid. Returns true.
KOVRA_API bool LogEnable(bool enable);

/// The identifier of a category, which is added if it is new. Letter case does not matter.
/// \return All bits set while logging is off, for a null or empty name, and when there is no room for another
/// category: a process has 500, whose names share 15,499 bytes.
KOVRA_API uint64_t LogGetCatID(const char* name);

/// Writes a message to the GenICam logger that is named like the category.
/// \return False while logging is off, for an unknown category and for a null format.
KOVRA_API bool LogTrace(uint64_t category, LogLevel level, const char* format, ...) KOVRA_PRINTF(3, 4);
KOVRA_API bool LogTraceVA(uint64_t category, LogLevel level, const char* format, va_list arguments) KOVRA_PRINTF(3, 0);

}  // namespace dvlog

namespace Kovra {

/// Writes to one named GenICam logger, which it does not own.
class KOVRA_API CLogging {
public:
    /// An object made while logging is not initialised stays silent for all its life.
    explicit CLogging(const char* name);

    /// Bring GenICam logging up and shut it down, for the whole process.
    static void InitializeLogging();
    static void DeInitializeLogging();

    /// Hands a configuration to the GenICam logger factory, bringing logging up first if there is no factory yet.
    /// Throws as ILoggerFactory::ConfigureFromString does.
    static void ConfigureLoggingFromString(const GenICam::gcstring& text);
    static void ConfigureLoggingFromString(const char* text);

    /// The same with the content of a file. $(NAME) in the path stands for an environment variable.
    /// \throws RuntimeException if the file cannot be read or its path names a variable that is not set; the
    /// configuration is then unchanged.
    static void ConfigureLoggingFromFile(const GenICam::gcstring& path);
    static void ConfigureLoggingFromFile(const char* path);

    /// Write a message, provided that logging is initialised.
    void LogVA(GenICam::ILogger::Priority priority, const char* format, va_list arguments) const KOVRA_PRINTF(3, 0);
    void debug(const char* format, ...) const KOVRA_PRINTF(2, 3);
    void info(const char* format, ...) const KOVRA_PRINTF(2, 3);
    void warn(const char* format, ...) const KOVRA_PRINTF(2, 3);
    void error(const char* format, ...) const KOVRA_PRINTF(2, 3);

private:
    GenICam::ILogger* m_logger = nullptr;
};

}  // namespace Kovra
