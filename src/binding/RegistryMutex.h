#pragma once

#include <mutex>

namespace Kovra {

/// Held while the binding-rules registry is built or destroyed. Taken inside the initialisation lock; the resource
/// registry's mutex and the logging lock are taken inside it.
extern std::mutex g_configFileRegistryMutex;

}  // namespace Kovra
