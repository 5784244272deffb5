// A plug-in that does whatever the test has connected to it.

#include "PlugInBehaviour.h"

namespace {
const Kovra::Test::PlugInBehaviour* g_behaviour = nullptr;
}

void ConnectPlugIn(const Kovra::Test::PlugInBehaviour* behaviour) { g_behaviour = behaviour; }

void GetTLInfoList(Kovra::TlInfoList& list, bool) { g_behaviour->list(list); }
Kovra::ITransportLayer* Create(const Kovra::CTlInfo& info) { return g_behaviour->create(info); }
void Destroy(Kovra::ITransportLayer* layer) { g_behaviour->destroy(layer); }
