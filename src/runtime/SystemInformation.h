#pragma once

#include <string>

namespace Kovra {

// What these find is kept for the life of the process; what they cannot find, they look for again on the next call.

/// Stores the kernel's version through each pointer that is not null. Returns false, storing nothing, if it is unknown.
bool GetKernelVersion(unsigned int* major, unsigned int* minor, unsigned int* build);

/// The kernel's version as "6.1.0"; "N/A" and false if it is unknown.
bool GetOperatingSystemVersionText(std::string& text);

/// The system's name and word size, as "Debian GNU/Linux 12 (bookworm), 64-Bit", cut to 255 bytes; the version text
/// and false if the system does not tell its name.
bool GetOperatingSystemDescription(std::string& text);

}  // namespace Kovra
