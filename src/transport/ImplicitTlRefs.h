#pragma once

#include <vector>

#include <kovra/TlFactory.h>

namespace Kovra {

/// The factory's own references, one on each layer that has served a request. They keep a layer alive for its devices,
/// which hold none. Guarded by the factory's lock.
class TlMap;

class ImplicitTlRefs {
public:
    ImplicitTlRefs();
    ~ImplicitTlRefs();

    /// Takes a reference on a layer of \p map, unless it holds one already.
    void Add(ITransportLayer& layer, const TlMap& map);

    /// For a layer that is destroyed in spite of its reference, because a caller has released it too often.
    void Forget(const ITransportLayer* layer);

    /// Gives every reference back. A failure is logged and passed over.
    void ReleaseAll(CTlFactory& factory);

private:
    std::vector<ITransportLayer*> m_layers;
};

}  // namespace Kovra
