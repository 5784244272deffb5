#pragma once

#include <map>

#include <kovra/TransportLayer.h>

#include "transport/TlLibHelper.h"

namespace Kovra {

/// The live transport layers, each with the plug-in that has made it and must destroy it, and the full name that it
/// gave then. Guarded by the factory's lock.
class TlMap {
public:
    /// Has \p library make a layer and records it, without a reference. Returns null when the plug-in makes none, or
    /// one that cannot count references. A layer that is not recorded is destroyed.
    /// \throws LogicalErrorException when a layer of the same full name is recorded.
    ITransportLayer* Create(const TlLibHelper& library, const CTlInfo& info);

    /// Forgets a recorded layer and has its plug-in destroy it.
    void Destroy(ITransportLayer* layer);

    /// Destroys the layers that somebody has failed to release, with a warning. A failure is logged and passed over.
    void DestroyRemaining();

    /// Null when there is no such layer. FindLibrary() does not touch \p layer, which may therefore dangle.
    const TlLibHelper* FindLibrary(const ITransportLayer* layer) const;
    ITransportLayer* FindByFullName(const String_t& fullName) const;

    /// The calls that the factory makes to a recorded layer under its lock, each as a call of the layer's plug-in.
    void AddRef(ITransportLayer& layer) const;
    uint32_t Release(ITransportLayer& layer) const;
    void SetProperty(ITransportLayer& layer, int id, const void* data, size_t size) const;

private:
    bool Add(ITransportLayer* layer, const TlLibHelper& library);

    /// Runs \p call as a call of \p library that allows nothing.
    template <class Call>
    static auto Calling(const TlLibHelper& library, const char* doing, Call call) {
        const TlLibHelper::PlugInCall marker(library, doing);
        return call();
    }

    /// Runs \p call on the layer's side that counts references, as a call of its plug-in.
    template <class Call>
    auto CallingPrivateSide(ITransportLayer& layer, const char* doing, Call call) const {
        return Calling(*m_layers.at(&layer).library, doing,
                       [&] { return call(dynamic_cast<ITransportLayerPrivate&>(layer)); });
    }

    static String_t FullNameOf(const ITransportLayer& layer, const TlLibHelper& library);
    void Remove(ITransportLayer* layer) { m_layers.erase(layer); }

    struct Entry {
        const TlLibHelper* library;
        // Asked once, so that finding a layer calls no plug-in, and a layer that stops answering hides no other.
        String_t fullName;
    };
    std::map<ITransportLayer*, Entry, std::less<>> m_layers;
};

}  // namespace Kovra
