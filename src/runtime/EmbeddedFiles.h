#pragma once

/// \file
/// The files of resources/, as tools/embed_files.py puts them into the library.

#include <cstddef>
#include <span>

namespace Kovra {

struct EmbeddedFile {
    const char* name;
    size_t offset;     ///< In kEmbeddedData.
    size_t size;       ///< With the zero that follows the content.
    const char* sha1;  ///< Of the content. It is there to tell builds apart, and nothing checks it.
};

extern const std::span<const EmbeddedFile> kEmbeddedFiles;
extern const unsigned char kEmbeddedData[];

}  // namespace Kovra
