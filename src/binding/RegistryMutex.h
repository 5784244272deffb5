#pragma once

#include <genicam/Mutex.h>

namespace Kovra {

/// Held while the binding-rules registry is built or destroyed. Taken inside the initialisation lock; the resource
/// registry's mutex and the logging lock are taken inside it.
extern GenApi::Mutex g_configFileRegistryMutex;

}  // namespace Kovra
