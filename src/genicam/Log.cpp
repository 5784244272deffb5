/*
 * Keeps a process-wide registry of named loggers and writes their messages, one timestamped line
 * each, to a configured file or to standard error. The static functions at the end reach a single
 * factory, which owns the loggers, the configuration and the open file under one mutex. A message
 * first passes its logger's atomic level without the lock, then goes to the factory, which tests
 * the level again and prints. Configuring and shutting down both replace the shared state in one
 * step and recompute the level of every existing logger.
 */
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <system_error>

#include <genicam/Exception.h>
#include <genicam/Log.h>
#include <genicam/Mutex.h>

#include "genicam/LogConfiguration.h"

namespace GenICam {
namespace {

struct FileCloser {
    // unique_ptr skips its deleter when it holds null, so fclose gets no null pointer.
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

File OpenForAppending(const std::string& path) {
    File file(std::fopen(path.c_str(), "ae"));
    if (!file) {
        // errno is read before anything else can overwrite it.
        const std::error_code error(errno, std::generic_category());
        GENICAM_THROW(RuntimeException, "Cannot open the log file '%s': %s", path.c_str(), error.message().c_str());
    }
    return file;
}

const char* NameOf(ILogger::Priority priority) {
    static constexpr const char* kNames[] = {"CRITICAL", "ERROR", "WARNING", "NOTICE", "INFO", "DEBUG", "TRACE"};
    // Priorities between two steps take the name of the lower number: 450 gives (450 - 200) / 100
    // = 2, WARNING. The clamp keeps values outside the named range from indexing past the table.
    return kNames[(std::clamp(priority, ILogger::Priority_Critical, ILogger::Priority_Trace) - 200) / 100];
}

void PrintTime(std::FILE* file) {
    using namespace std::chrono;
    // Cut to milliseconds so that the subseconds below have at most three digits, as the format
    // expects. The system clock counts in UTC, hence the Z.
    const auto now = floor<milliseconds>(system_clock::now());
    const year_month_day date(floor<days>(now));
    const hh_mm_ss time(now - floor<days>(now));
    std::fprintf(file, "%04d-%02u-%02uT%02ld:%02ld:%02ld.%03ldZ", static_cast<int>(date.year()),
                 static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()), time.hours().count(),
                 time.minutes().count(), time.seconds().count(), time.subseconds().count());
}

class Logger final : public ILogger {
public:
    Logger(gcstring name, int level) : m_name(std::move(name)), m_level(level) {}

    // Relaxed order is enough, as no other data is published through the level.
    void SetLevel(int level) { m_level.store(level, std::memory_order_relaxed); }

    bool IsEnabled(Priority priority) const noexcept override {
        return priority <= m_level.load(std::memory_order_relaxed);
    }
    void LogVA(Priority priority, const char* format, va_list arguments) noexcept override KOVRA_PRINTF(3, 0);

    const gcstring& Name() const { return m_name; }

private:
    const gcstring m_name;
    std::atomic<int> m_level;
};

class LoggerFactory final : public ILoggerFactory {
public:
    /// Never destroyed, so that static destructors can still log.
    static LoggerFactory& Instance() {
        static LoggerFactory& instance = *new LoggerFactory;
        return instance;
    }

    bool IsUp() const { return m_up; }

    Logger& Get(const gcstring& name) {
        const GenApi::MutexLock lock(m_mutex);
        m_up = true;
        // An existing logger is returned as it is; the level computed here counts only for a new
        // one. Map nodes don't move, so the reference outlasts later insertions.
        return m_loggers.try_emplace(name, name, m_configuration.LevelOf(name)).first->second;
    }

    bool Contains(const gcstring& name) {
        const GenApi::MutexLock lock(m_mutex);
        m_up = true;
        return m_loggers.contains(name);
    }

    void ConfigureFromString(const char* text) override {
        // Parsing and opening come before Install, so a failure in either leaves the current
        // configuration and file in use.
        LogConfiguration configuration(text != nullptr ? text : "");
        File file = configuration.File().empty() ? nullptr : OpenForAppending(configuration.File());
        Install(std::move(configuration), std::move(file), true);
    }

    void ShutDown() { Install({}, nullptr, false); }

    KOVRA_PRINTF(4, 0)
    void Write(const Logger& logger, ILogger::Priority priority, const char* format, va_list arguments) {
        const GenApi::MutexLock lock(m_mutex);
        // Asked again, or a message that raced with a shut-down would land on standard error.
        if (!logger.IsEnabled(priority)) {
            return;
        }
        std::FILE* const file = m_file ? m_file.get() : stderr;
        PrintTime(file);
        std::fprintf(file, " %s %s: ", NameOf(priority), logger.Name().c_str());
        std::vfprintf(file, format, arguments);
        std::fputc('\n', file);
        std::fflush(file);
    }

private:
    void Install(LogConfiguration configuration, File file, bool up) KOVRA_EXCLUDES(m_mutex) {
        const GenApi::MutexLock lock(m_mutex);
        m_configuration = std::move(configuration);
        // Closes the previous file; under the lock, no Write can still be printing to it.
        m_file = std::move(file);
        m_up = up;
        for (auto& [name, logger] : m_loggers) {
            logger.SetLevel(m_configuration.LevelOf(name));
        }
    }

    std::atomic<bool> m_up = false;
    GenApi::Mutex m_mutex;  // also keeps lines whole
    LogConfiguration m_configuration KOVRA_GUARDED_BY(m_mutex);
    File m_file KOVRA_GUARDED_BY(m_mutex);
    std::map<gcstring, Logger> m_loggers KOVRA_GUARDED_BY(m_mutex);  // never shrinks: callers keep pointers
};

void Logger::LogVA(Priority priority, const char* format, va_list arguments) noexcept {
    if (IsEnabled(priority) && format != nullptr) {
        LoggerFactory::Instance().Write(*this, priority, format, arguments);
    }
}

}  // namespace

ILogger* CLog::GetLogger(const gcstring& name) { return &LoggerFactory::Instance().Get(name); }

bool CLog::Exist(const gcstring& name) { return LoggerFactory::Instance().Contains(name); }

ILoggerFactory* CLog::GetLoggerFactory() {
    LoggerFactory& factory = LoggerFactory::Instance();
    // Null until a logger is first requested or looked up, and again after ShutDown until the next
    // such call.
    return factory.IsUp() ? &factory : nullptr;
}

void CLog::ShutDown() { LoggerFactory::Instance().ShutDown(); }

}  // namespace GenICam
