#pragma once

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

#include <gtest/gtest.h>

namespace Kovra::Test {

/// Ends a child process with the verdict of its expectations. Their messages go to standard error, which is all that
/// the parent shows.
[[noreturn]] inline void ExitWithTestResult() {
    const testing::TestResult& result = *testing::UnitTest::GetInstance()->current_test_info()->result();
    for (int i = 0; i < result.total_part_count(); ++i) {
        std::fputs(testing::PrintToString(result.GetTestPartResult(i)).c_str(), stderr);
    }
    std::exit(result.Failed() ? EXIT_FAILURE : EXIT_SUCCESS);
}

/// Runs \p body in a new process, for state that lives as long as a process does. The child runs the test from its
/// beginning up to this call, so whatever needs cleaning up belongs inside \p body.
template <class Body>
void RunInChildProcess(Body body) {
    EXPECT_EXIT((body(), ExitWithTestResult()), testing::ExitedWithCode(EXIT_SUCCESS), "");
}

/// While it lives, the process has an ordinary user's rights to files instead of root's power to open anything, for a
/// test of what such a user may not do. Root's files stay root's. Root's rights come back at the end, which the leak
/// check at exit needs.
class OrdinaryUser {
public:
    OrdinaryUser() : m_isRoot(geteuid() == 0), m_isOrdinary(!m_isRoot || seteuid(kNobody) == 0) {}
    ~OrdinaryUser() {
        if (m_isRoot && m_isOrdinary) {
            EXPECT_EQ(seteuid(0), 0);
        }
    }
    OrdinaryUser(const OrdinaryUser&) = delete;
    OrdinaryUser& operator=(const OrdinaryUser&) = delete;

    /// False where the process could not become one; the test is then to be skipped.
    explicit operator bool() const { return m_isOrdinary; }

private:
    static constexpr uid_t kNobody = 65534;

    const bool m_isRoot;
    const bool m_isOrdinary;
};

}  // namespace Kovra::Test
