#pragma once

#include <cstdio>
#include <memory>

namespace Kovra {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

/// Owns an open file. A failure to close it goes unnoticed, so whoever has written to it closes it beforehand.
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

}  // namespace Kovra
