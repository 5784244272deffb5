/*
 * Fetches the four version numbers in two calls, passing null for those left out, and compares
 * them, joined by dots, with the version string.
 */
#include <string>

#include <gtest/gtest.h>

#include <kovra/Version.h>

namespace {

TEST(Version, NumbersAgreeWithTheTextAndAreOptional) {
    unsigned int major = 0, minor = 1, subminor = 1, build = 0;
    GetKovraVersion(&major, nullptr, &subminor, nullptr);
    GetKovraVersion(nullptr, &minor, nullptr, &build);

    EXPECT_EQ(GetKovraVersionString(), std::to_string(major) + "." + std::to_string(minor) + "." +
                                           std::to_string(subminor) + "." + std::to_string(build));
}

}  // namespace
