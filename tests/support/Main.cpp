#include <cstdlib>
#include <filesystem>

#include <gmock/gmock.h>

int main(int argc, char** argv) {
    // With a cache folder that exists, starting the library creates none in the user's home.
    setenv("GENICAM_CACHE_V3_5", std::filesystem::temp_directory_path().c_str(), 1);

    // A child process starts afresh instead of being forked from one that may have threads and filled caches.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    testing::InitGoogleMock(&argc, argv);
    return RUN_ALL_TESTS();
}
