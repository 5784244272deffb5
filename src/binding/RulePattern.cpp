#include "binding/RulePattern.h"

#include <cstddef>
#include <list>
#include <stdexcept>
#include <string>
#include <string_view>

#include <genicam/Exception.h>

namespace Kovra {
namespace {

// Boost's compiler recurses once for each anchor in a run of them. This many still fit a thread stack of 2 MiB.
constexpr size_t kMaxPatternLength = 8192;

// How much of an overlong pattern is quoted, so that the message keeps room for the reason.
constexpr size_t kQuotedLength = 64;

// Boost makes its caches on first use. Left to the first lookup, they would be destroyed at exit before a client's
// static objects, whose destructors may still create a device.
[[maybe_unused]] const bool g_areRegexCachesMade = boost::regex_match("a", boost::regex("a"));

[[noreturn]] void ThrowInvalidPattern(const char* pattern, const char* reason) {
    GENICAM_THROW(RuntimeException, "Invalid XML configuration file binding rule: Invalid regular expression '%s' (%s)",
                  pattern, reason);
}

// Boost abandons a match after about (pattern length)^2 * (text length) steps, which for a long pattern is minutes.
// Over a text without random access it applies BOOST_REGEX_MAX_STATE_COUNT instead, so we pick the smaller limit.
bool MatchWithinStepLimit(const boost::regex& pattern, std::string_view text) {
    if (pattern.size() * pattern.size() * (text.size() + 1) <= BOOST_REGEX_MAX_STATE_COUNT) {
        return boost::regex_match(text.data(), text.data() + text.size(), pattern);
    }
    const std::list<char> characters(text.begin(), text.end());
    return boost::regex_match(characters.begin(), characters.end(), pattern);
}

}  // namespace

boost::regex CompileRulePattern(const gcstring& pattern) {
    if (pattern.size() > kMaxPatternLength) {
        const std::string beginning = std::string(pattern.c_str(), kQuotedLength) + "...";
        const std::string reason = "longer than " + std::to_string(kMaxPatternLength) + " characters";
        ThrowInvalidPattern(beginning.c_str(), reason.c_str());
    }
    try {
        return boost::regex(pattern.c_str(), boost::regex::perl | boost::regex::icase);
    } catch (const std::runtime_error& e) {
        ThrowInvalidPattern(pattern.c_str(), e.what());
    }
}

bool MatchesRulePattern(const boost::regex& pattern, const gcstring& text) {
    try {
        return MatchWithinStepLimit(pattern, text.c_str());
    } catch (const std::runtime_error& e) {
        GENICAM_THROW(RuntimeException, "Error occurred when matching regular expression: %s", e.what());
    }
}

}  // namespace Kovra
