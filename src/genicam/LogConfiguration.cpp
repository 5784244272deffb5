/*
 * Parses a logging configuration and answers which level applies to a logger. The constructor
 * splits each line at its '=' and hands both sides to Apply, which stores a file path or a level
 * under the logger's name; if Apply returns false, the constructor throws. LevelOf searches the
 * stored levels from the full name down to the empty one.
 */
#include "genicam/LogConfiguration.h"

#include <genicam/Exception.h>

#include "genicam/Text.h"

namespace GenICam {
namespace {

std::optional<int> ParseLevel(std::string_view text) {
    static constexpr Keyword<int> kLevels[] = {
        {"off", LogConfiguration::kOff},      {"critical", ILogger::Priority_Critical},
        {"error", ILogger::Priority_Error},   {"warning", ILogger::Priority_Warning},
        {"notice", ILogger::Priority_Notice}, {"info", ILogger::Priority_Info},
        {"debug", ILogger::Priority_Debug},   {"trace", ILogger::Priority_Trace},
    };
    if (const auto number = ParseDigits(text, 10); number && *number <= ILogger::Priority_Trace) {
        return static_cast<int>(*number);
    }
    return ParseKeyword(text, kLevels);
}

}  // namespace

LogConfiguration::LogConfiguration(std::string_view text) {
    for (int number = 1; !text.empty(); ++number) {
        const std::string_view line = Trim(TakeUntil(text, '\n'));
        std::string_view value = line;
        const std::string_view key = TakeUntil(value, '=');
        // Blank lines and '#' lines are skipped but still counted, so the number reported matches
        // the line in the text.
        if (!line.empty() && !line.starts_with('#') && !Apply(Trim(key), Trim(value))) {
            GENICAM_THROW(InvalidArgumentException,
                          "Line %d of the logging configuration is not 'level = LEVEL', 'level.NAME = LEVEL' or "
                          "'file = PATH': %s",
                          number, gcstring(line).c_str());
        }
    }
}

bool LogConfiguration::Apply(std::string_view key, std::string_view value) {
    if (key == "file") {
        m_file = value;
        return !value.empty();
    }
    const std::optional<int> level = ParseLevel(value);
    // Taking 'level' off leaves the logger's name in key, or the empty name for a plain 'level'.
    if (TakeUntil(key, '.') != "level" || !level) {
        return false;
    }
    m_levels[std::string(key)] = *level;
    return true;
}

int LogConfiguration::LevelOf(std::string_view loggerName) const {
    for (;;) {
        if (const auto found = m_levels.find(loggerName); found != m_levels.end()) {
            return found->second;
        }
        if (loggerName.empty()) {
            return kOff;
        }
        // 'a.b.c' falls back to 'a.b', then 'a', then the empty name, which ends the loop.
        const size_t dot = loggerName.rfind('.');
        loggerName = loggerName.substr(0, dot == std::string_view::npos ? 0 : dot);
    }
}

}  // namespace GenICam
