#pragma once

#include <cstdlib>
#include <filesystem>
#include <optional>

#include "support/ChildProcess.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"

namespace Kovra::Test {

/// Runs \p body in a process that has loaded the library from \p folder below a temporary one, and passes it the full
/// path of that folder. A test may call this once.
template <class Body>
void RunWithLibraryIn(const std::filesystem::path& folder, Body body) {
    constexpr char kVariable[] = "KOVRA_TEST_LIBRARY_FOLDER";
    // The child passes through here too, and must not make a folder of its own.
    std::optional<TempDir> root;
    std::optional<ScopedEnv> told;
    std::optional<ScopedEnv> searched;
    if (std::getenv(kVariable) == nullptr) {
        const std::filesystem::path library = KOVRA_LIBRARY_FILE;
        const std::filesystem::path target = std::filesystem::canonical(root.emplace().Path()) / folder;
        std::filesystem::create_directories(target);
        std::filesystem::create_symlink(library, target / library.filename());
        told.emplace(kVariable, target.string());
        searched.emplace("LD_LIBRARY_PATH", target.string());
    }
    RunInChildProcess([&] { body(std::string(std::getenv(kVariable))); });
}

}  // namespace Kovra::Test
