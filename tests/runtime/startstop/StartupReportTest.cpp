#include <filesystem>
#include <list>
#include <unistd.h>

#include <gmock/gmock.h>

#include <kovra/KovraBase.h>

#include "support/LogCapture.h"
#include "support/ScopedEnv.h"

namespace Kovra::Test {
namespace {

std::string StartupReport() {
    const LogCapture log;
    const KovraAutoInitTerm kovra;
    return log.Text();
}

struct Variable {
    std::string name;
    std::string value;
    std::string shown;
};

std::string ExpectShown(const std::vector<Variable>& variables) {
    std::list<ScopedEnv> environment;
    for (const Variable& variable : variables) {
        environment.emplace_back(variable.name, variable.value);
    }
    std::string report = StartupReport();
    for (const Variable& variable : variables) {
        // Not the whole report, so that a failure does not print the environment of the machine.
        const size_t start = report.find(": " + variable.name + "=");
        const std::string line = start != report.npos ? report.substr(start, report.find('\n', start) - start) : "";
        EXPECT_EQ(line, ": " + variable.name + "=" + variable.shown);
    }
    return report;
}

TEST(StartupReport, NamesTheLibraryTheSystemAndTheProcess) {
    const std::string report = StartupReport();
    const std::string process = std::to_string(getpid());
    const std::string thread = std::to_string(gettid());
    const std::string executable = std::filesystem::read_symlink("/proc/self/exe");
    const std::string inOrder[] = {
        "INFO kovra.base: Initializing Kovra version 12.0.0.1206 (64 bit) on ",
        "). processID = " + process + "; threadID = " + thread + "\n",
        ">>> Dumping current environment:\n",
        "<<< End of environment dump\n",
        "Executable: '" + executable + "' ProcID: " + process + " ThreadID: " + thread + "\n",
        "KovraBase:  '/",
        "/libKovraBase.so",
        "Current Dir: '" + std::filesystem::current_path().string() + "'\n",
    };
    size_t position = 0;
    for (const std::string& part : inOrder) {
        position = report.find(part, position);
        ASSERT_NE(position, report.npos) << part;
    }
}

TEST(StartupReport, ShortensAVeryLongPath) {
    const TempDir folder;
    std::filesystem::path deep = std::filesystem::canonical(folder.Path());
    while (deep.native().size() < 1024) {
        deep /= std::string(200, 'd');
    }
    std::filesystem::create_directories(deep);
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(deep);
    const std::string report = StartupReport();
    std::filesystem::current_path(previous);
    EXPECT_NE(report.find("Current Dir: '" + deep.native().substr(0, 1022) + "*'\n"), report.npos);
}

TEST(StartupReport, ExpandsVariablesAndNeverTakesThemForAFormat) {
    ExpectShown({
        {"KOVRA_T1", "plain", "plain"},
        {"KOVRA_T2", "$(KOVRA_T1)/%KOVRA_T1%/$(KOVRA_UNSET_TOKEN)", "plain/plain/"},
        {"KOVRA_T3", "100%", "100%"},
        {"KOVRA_T4", "%%n%%s", "%n%s"},
        {"KOVRA_T5", "http://host/a@b?page=1", "http://host/a@b?page=1"},
        {"KOVRA_T6", "/bin:/opt/node@18/bin git@host:repo", "/bin:/opt/node@18/bin git@host:repo"},
    });
}

TEST(StartupReport, ShowsNoSecret) {
    const std::string report = ExpectShown({
        {"KOVRA_DbPassword", "hush", "***"},
        {"kovra_secret", "hush", "***"},
        {"KOVRA_TOKEN", "hush", "***"},
        {"KOVRA_ApiKey_2", "hush", "***"},
        {"KOVRA_CREDENTIALS", "hush", "***"},
        {"KOVRA_OAuth", "hush", "***"},
        {"KOVRA_COOKIE", "hush", "***"},
        {"KOVRA_T1", "a $(KOVRA_TOKEN) b %KOVRA_COOKIE%", "a *** b ***"},
        {"KOVRA_T2", "https://me:hush@host:8080/path", "https://***@host:8080/path"},
        {"KOVRA_T3", "see $(KOVRA_T2)", "see https://***@host:8080/path"},
        {"KOVRA_T4", "ftp://hush@a,ftp://me:hush/@hush@b c@d", "ftp://***@a,ftp://***@b c@d"},
        {"KOVRA_T5", "http://me:hush%40hush@host/a%%b", "http://***@host/a%b"},
        {"KOVRA_T6", "db://host/name?user=me&Password=hush&tls=1", "db://host/name?user=me&Password=***&tls=1"},
        {"KOVRA_T7", "https://", "https://"},
        {"KOVRA_T8", "$(KOVRA_T7)hush@host", "https://***@host"},
        {"KOVRA_T9", "me:hush@proxy:3128", "***@proxy:3128"},
        {"KOVRA_TA", "https://me:hush hush@host", "https://***@host"},
        {"KOVRA_TB", "https://domain/me:hush@host", "https://***@host"},
        {"KOVRA_TC", "db://host:5432/name?password=hush@hush&tls=1", "db://***&tls=1"},
        {"KOVRA_TD", "db://host?token=hush;hush#hush://hush&tls=1", "db://host?token=***&tls=1"},
        {"KOVRA_TE", "-v --password=hush -q", "-v --password=*** -q"},
    });
    EXPECT_EQ(report.find("hush"), report.npos);
}

}  // namespace
}  // namespace Kovra::Test
