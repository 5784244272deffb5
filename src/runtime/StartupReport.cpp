/*
 * Writes versions, environment and process paths to the start and stop log, and masks secrets in
 * the environment on the way. LogEnvironment passes each entry through PrintableEntry, which
 * withholds the whole value if the name suggests a secret, and otherwise masks, expands and masks
 * again. QueryVariableWithoutSecrets feeds that expansion.
 */
#include "runtime/StartupReport.h"

#include <string>

#include <boost/algorithm/string/replace.hpp>

#include <kovra/ThreadPriority.h>
#include <kovra/Version.h>

#include "platform/Environment.h"
#include "platform/Module.h"
#include "platform/Process.h"
#include "runtime/Environment.h"
#include "runtime/Secrets.h"
#include "runtime/StartStopLog.h"
#include "runtime/SystemInformation.h"

namespace Kovra {
namespace {

// Judges a referenced variable by its own name: an entry with a harmless name that refers to
// API_TOKEN gets "***" in its place.
bool QueryVariableWithoutSecrets(const char* name, std::string& value) {
    if (!GetEnvironmentVariableValue(name, value)) {
        return false;
    }
    value = IsSecretName(name) ? kMaskedSecret : MaskCredentials(value);
    return true;
}

std::string MaskValueOf(const std::string& entry) {
    // For "A=b" this is 2, so "A=" is kept as it stands. Without a "=", npos + 1 wraps to 0 and
    // the whole entry is masked as a value.
    const size_t value = entry.find('=') + 1;
    return entry.substr(0, value) + MaskCredentials(entry.substr(value));
}

std::string PrintableEntry(const std::string& entry) {
    const std::string name = entry.substr(0, entry.find('='));
    if (IsSecretName(name)) {
        return name + "=" + kMaskedSecret;
    }
    // Masked before the expansion, which can swallow the "@" between two escapes such as "%40", and after it, because
    // it can put a URL together.
    std::string text = MaskValueOf(entry);
    ExpandEnvironmentVariables(text, QueryVariableWithoutSecrets);
    // Must come before the last masking, as it still changes the text that is searched for
    // credentials.
    boost::algorithm::replace_all(text, "%%", "%");
    return MaskValueOf(text);
}

std::string Shortened(const std::string& path) {
    constexpr size_t kLongestPath = 1023;
    // A path of 1024 bytes keeps its first 1022 and the "*", which makes 1023.
    return path.size() <= kLongestPath ? path : path.substr(0, kLongestPath - 1) + "*";
}

}  // namespace

void LogVersions() {
    std::string system;
    std::string systemVersion;
    // The results of both calls can be ignored, since on failure they still fill in a substitute
    // text.
    GetOperatingSystemDescription(system);
    GetOperatingSystemVersionText(systemVersion);
    StartStopLog().info("Initializing Kovra version %s (%s) on %s (%s). processID = %u; threadID = %d",
                        GetKovraVersionString(), "64 bit", system.c_str(), systemVersion.c_str(), Platform::ProcessId(),
                        GetCurrentThreadIdentifier());
}

void LogEnvironment() {
    const CLogging log = StartStopLog();
    log.info(">>> Dumping current environment:");
    for (const std::string& entry : Platform::ListEnvironment()) {
        // Such entries have no name before the "="; Windows uses them for the current folder of
        // each drive.
        if (!entry.starts_with('=')) {
            log.info("%s", PrintableEntry(entry).c_str());
        }
    }
    log.info("<<< End of environment dump");
}

void LogProcessInfo() {
    const CLogging log = StartStopLog();
    log.info("Executable: '%s' ProcID: %u ThreadID: %d", Shortened(Platform::ExecutablePath()).c_str(),
             Platform::ProcessId(), GetCurrentThreadIdentifier());
    log.info("KovraBase:  '%s'", Shortened(Platform::ThisModulePath()).c_str());
    log.info("Current Dir: '%s'", Shortened(Platform::CurrentFolder()).c_str());
}

}  // namespace Kovra
