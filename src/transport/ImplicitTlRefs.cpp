/*
 * Keeps at most one counted reference per transport layer, taken through the map and given back
 * through the factory. ReleaseAll() has to run before destruction, because the destructor merely
 * logs that entries are left and releases nothing.
 */
#include "transport/ImplicitTlRefs.h"

#include <algorithm>
#include <utility>

#include "runtime/FailedSteps.h"
#include "runtime/Log.h"
#include "transport/TlMap.h"

namespace Kovra {

ImplicitTlRefs::ImplicitTlRefs() {
    constexpr size_t kUsualLayerCount = 8;
    m_layers.reserve(kUsualLayerCount);
}

ImplicitTlRefs::~ImplicitTlRefs() {
    if (!m_layers.empty()) {
        KOVRA_LOG(TlFactory, Warning, "~ImplicitTlRefs(): There shoudln't be any refs upon destruction");
    }
}

void ImplicitTlRefs::Add(ITransportLayer& layer, const TlMap& map) {
    if (std::find(m_layers.begin(), m_layers.end(), &layer) == m_layers.end()) {
        map.AddRef(layer);
        m_layers.push_back(&layer);
    }
}

// Drops the entry without releasing anything; a layer that is not listed is ignored.
void ImplicitTlRefs::Forget(const ITransportLayer* layer) { std::erase(m_layers, layer); }

void ImplicitTlRefs::ReleaseAll(CTlFactory& factory) {
    // Taken out first, because releasing comes back to Forget().
    for (const ITransportLayer* layer : std::exchange(m_layers, {})) {
        RunGuarded<LogCategory::kTlFactory>("releasing a transport layer", [&] { factory.ReleaseTl(layer); });
    }
}

}  // namespace Kovra
