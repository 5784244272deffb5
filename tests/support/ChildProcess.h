#pragma once

#include <cstdio>
#include <cstdlib>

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

}  // namespace Kovra::Test
