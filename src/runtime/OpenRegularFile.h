#pragma once

#include <cstdint>

#include <kovra/internal/RegularFile.h>

#include "runtime/FilePtr.h"

namespace Kovra {

/// Opens a regular file for reading its bytes, or null with the reason in \p refusal: it is no regular file, cannot be
/// opened, or reports more than \p cap bytes. What it reports is in \p reportedSize, which the caller then reads no
/// more than.
FilePtr OpenRegularFile(const char* path, uint64_t cap, FileRefusal& refusal, uint64_t& reportedSize);

}  // namespace Kovra
