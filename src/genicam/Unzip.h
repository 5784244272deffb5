#pragma once

#include <cstddef>

#include <genicam/String.h>

namespace GenApi {

/// The content of the first file in a ZIP archive whose name ends in ".xml" or ".XML".
/// \throws RuntimeException if the archive is damaged, has no such file, or that exceeds 64 MiB.
GenICam::gcstring UnzipDescription(const void* data, size_t size);

}  // namespace GenApi
