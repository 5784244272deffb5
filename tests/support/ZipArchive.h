#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace Kovra::Test {

using ZipFiles = std::vector<std::pair<const char*, std::string>>;

/// The bytes of a ZIP archive that holds \p files, by name and content, compressed as by default.
std::string Zip(const ZipFiles& files);

/// \p archive, which holds one file, with the size that it states for that file changed to \p size.
std::string StatingSize(std::string archive, uint32_t size);

}  // namespace Kovra::Test
