#pragma once

namespace Kovra::Test {

/// How long to wait for what must happen. Only a failing test waits that long.
inline constexpr unsigned int kPatienceMs = 30'000;

}  // namespace Kovra::Test
