#pragma once

#include <string>
#include <utility>
#include <vector>

namespace Kovra::Test {

using ZipFiles = std::vector<std::pair<const char*, std::string>>;

/// The bytes of a ZIP archive that holds \p files, by name and content, compressed as by default.
std::string Zip(const ZipFiles& files);

}  // namespace Kovra::Test
