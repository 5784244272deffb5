#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>

#include <genicam/Log.h>

namespace GenICam {

/// What a configuration text says; ILoggerFactory describes the text.
class LogConfiguration {
public:
    /// The level that lets nothing through.
    static constexpr int kOff = -1;

    /// Every logger is off.
    LogConfiguration() = default;
    /// \throws InvalidArgumentException for a line that is not understood.
    explicit LogConfiguration(std::string_view text);

    /// The highest priority number that the logger of that name writes.
    int LevelOf(std::string_view loggerName) const;

    /// Empty for standard error.
    const std::string& File() const { return m_file; }

private:
    bool Apply(std::string_view key, std::string_view value);

    std::map<std::string, int, std::less<>> m_levels;  // the empty name covers every logger
    std::string m_file;
};

}  // namespace GenICam
