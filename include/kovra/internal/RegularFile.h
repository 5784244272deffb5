#pragma once

#include <genicam/Export.h>

namespace Kovra {

/// Whether \p path leads to a regular file once links are followed; a pipe, a device, a folder, a loop of links and a
/// missing file do not. Nothing is opened, so the answer never waits. Ask it before opening a file that somebody else
/// has named: opening a pipe waits for a writer, and reading a device such as /dev/zero never ends.
KOVRA_API bool IsRegularFile(const char* path);

}  // namespace Kovra
