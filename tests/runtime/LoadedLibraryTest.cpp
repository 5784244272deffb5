/*
 * Loads copies of a small module from a temporary folder and checks path expansion, symbol lookup,
 * error texts and the replacement of a loaded module. Separate copies have separate paths, which
 * is how the tests tell which module is still mapped. The fixture declares the library after the
 * folder, so the library is destroyed first.
 */
#include <gmock/gmock.h>

#include "runtime/LoadedLibrary.h"
#include "support/LoadedLibraries.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"

namespace Kovra::Test {
namespace {

using testing::HasSubstr;

struct LoadedLibraryTest : testing::Test {
    std::string CopyOfSample(const char* name) const { return folder.Write(name, ReadFile(KOVRA_SAMPLE_MODULE)); }

    TempDir folder;
    LoadedLibrary library;
};

TEST_F(LoadedLibraryTest, PathsMayUseVariablesAndEitherSeparator) {
    CopyOfSample("süb/Sample.dll");
    const ScopedEnv variable("KOVRA_TEST_FOLDER", folder.Path().string());
    // The unset variable expands to nothing, which leaves Sample.dll as the file name.
    ASSERT_TRUE(library.Load("$(KOVRA_TEST_FOLDER)/süb\\Sample$(KOVRA_UNSET).dll")) << library.LastError();

    // The failed lookup comes first, so the empty text at the end proves that a later success
    // clears the error.
    EXPECT_EQ(library.GetSymbol("Missing"), nullptr);
    EXPECT_THAT(library.LastError(), HasSubstr("Missing"));
    EXPECT_EQ(reinterpret_cast<int (*)()>(library.GetSymbol("SampleAnswer"))(), 42);
    EXPECT_EQ(library.LastError(), "");
}

TEST_F(LoadedLibraryTest, AFailureLeavesItsReason) {
    EXPECT_FALSE(library.Load(folder.Write("Junk.dll", "not a library").c_str()));
    EXPECT_EQ(library.GetSymbol("malloc"), nullptr);
    EXPECT_THAT(library.LastError(), HasSubstr("Junk.dll"));

    EXPECT_FALSE(library.Load("$(KOVRA_UNSET)"));
    EXPECT_EQ(library.LastError(), "FormatMessage failed for error code 0x7e");
}

TEST_F(LoadedLibraryTest, OnlyASuccessfulLoadReplacesTheModule) {
    const std::string first = CopyOfSample("First.dll");
    const std::string second = CopyOfSample("Second.dll");
    EXPECT_TRUE(library.Load(first.c_str()));
    // A failed load must leave the earlier module mapped; the next successful one releases it.
    EXPECT_FALSE(library.Load("KovraMissing.dll"));
    EXPECT_TRUE(IsLoaded(first));

    EXPECT_TRUE(library.Load(second.c_str()));
    EXPECT_EQ(library.LastError(), "");
    EXPECT_FALSE(IsLoaded(first));
    library.Unload();
    EXPECT_FALSE(IsLoaded(second));
}

}  // namespace
}  // namespace Kovra::Test
