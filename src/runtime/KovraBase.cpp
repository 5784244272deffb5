// Starts and stops the library. This is the one file that may include from the folders above runtime/.

#include "binding/RegistryMutex.h"
#include "imagedata/EmptyImage.h"
#include "runtime/LogCategories.h"
#include "runtime/Resources.h"
#include "runtime/SettingsStore.h"

namespace Kovra {

// The process-wide objects. They are built in this order when the library is loaded, and destroyed in the reverse
// order when it is unloaded.

LogCategoryTable g_logCategories;
std::recursive_mutex g_logCategoryLock;

std::mutex g_configFileRegistryMutex;

// (slot: initialisation lock, then the unload check)

const CEmptyImage InvalidEmptyImage;

GenApi::CLock g_settingsLock;
std::map<gcstring, gcstring> g_settings;

// (slot: list of loaded transport-layer libraries)

const ResourceProviderRegistration g_embeddedFileProvider(FindEmbeddedFile);

}  // namespace Kovra
