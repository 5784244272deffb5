#pragma once

#include <kovra/Logging.h>

namespace Kovra {

/// The logger of starting and stopping. It is made anew for each step, because one that is made while logging is down
/// stays silent.
inline CLogging StartStopLog() { return CLogging("kovra.base"); }

}  // namespace Kovra
