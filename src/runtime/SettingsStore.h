#pragma once

#include <map>

#include <genicam/Lock.h>
#include <genicam/String.h>

namespace Kovra {

// What lies behind CKovraSettings. The lock guards the map.
extern GenApi::CLock g_settingsLock;
extern std::map<GenICam::gcstring, GenICam::gcstring> g_settings;

}  // namespace Kovra
