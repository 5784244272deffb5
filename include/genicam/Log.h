#pragma once

/// \file
/// Named loggers. They are silent until configured. Everything here may be called from any thread, and from static
/// constructors and destructors.

#include <cstdarg>

#include <genicam/Export.h>
#include <genicam/String.h>

namespace GenICam {

/// Writes lines of the form `2026-01-31T12:00:00.123Z WARNING kovra.base: text`, each flushed at once.
class KOVRA_API ILogger {
public:
    /// The lower the number, the more urgent the message.
    enum Priority : int {
        Priority_Critical = 200,
        Priority_Error = 300,
        Priority_Warning = 400,
        Priority_Notice = 500,
        Priority_Info = 600,
        Priority_Debug = 700,
        Priority_Trace = 800,
    };

    /// Whether a message of that priority would be written. Takes no lock.
    virtual bool IsEnabled(Priority priority) const noexcept = 0;

    /// Writes one printf-style message. A suppressed one is not formatted.
    virtual void LogVA(Priority priority, const char* format, va_list arguments) noexcept KOVRA_PRINTF(3, 0) = 0;

protected:
    ~ILogger() = default;
};

/// Decides what the loggers write, and where.
class KOVRA_API ILoggerFactory {
public:
    /// Replaces the whole configuration, for existing loggers too. The text has one setting per line:
    ///
    ///     # every logger
    ///     level = warning
    ///     # kovra.base and the names below it, such as kovra.base.TlFactory; the longest match holds
    ///     level.kovra.base = debug
    ///     # appended to; without this line the messages go to standard error
    ///     file = /var/log/kovra.log
    ///
    /// A level is off, critical, error, warning, notice, info, debug, trace, or the number of a priority. It lets
    /// that priority and all more urgent ones through. A logger that no level covers is off.
    /// \throws InvalidArgumentException for a line that is not understood, RuntimeException if the file cannot be
    /// opened. The configuration is then unchanged.
    virtual void ConfigureFromString(const char* text) = 0;

protected:
    ~ILoggerFactory() = default;
};

/// The way to the loggers. Exist and GetLogger bring logging up; ShutDown takes it down.
class KOVRA_API CLog {
public:
    CLog() = delete;

    /// The logger of that name, made on first use. Never null, and valid for the life of the process, also across
    /// ShutDown.
    static ILogger* GetLogger(const gcstring& name);

    /// Whether a logger of that name has been made.
    static bool Exist(const gcstring& name);

    /// Null while logging is down. A pointer once obtained stays valid.
    static ILoggerFactory* GetLoggerFactory();

    /// Forgets the configuration and closes its file, which silences every logger.
    static void ShutDown();
};

}  // namespace GenICam
