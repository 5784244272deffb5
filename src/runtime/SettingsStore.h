#pragma once

#include <map>

#include <genicam/Lock.h>
#include <genicam/String.h>

namespace Kovra {

// What lies behind CKovraSettings.
extern GenApi::CLock g_settingsLock;
extern std::map<GenICam::gcstring, GenICam::gcstring> g_settings KOVRA_GUARDED_BY(g_settingsLock);

}  // namespace Kovra
