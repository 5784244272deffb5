/*
 * Records the live layers and sees to it that each goes back to the plug-in that made it. A layer
 * enters through Create(), which keeps it only if it can count references and its full name is
 * new, and leaves through Destroy(). Calls to a recorded layer find its plug-in in the same map,
 * and so must come before its removal.
 */
#include "transport/TlMap.h"

#include <memory>
#include <utility>

#include <genicam/Exception.h>

#include "runtime/FailedSteps.h"
#include "runtime/Log.h"

namespace Kovra {

ITransportLayer* TlMap::Create(const TlLibHelper& library, const CTlInfo& info) {
    // Runs from the destructor of the unique_ptr, perhaps while an exception of Add() is under
    // way. One that escaped from here would end the process, hence the guard.
    const auto destroy = [&library](ITransportLayer* refused) {
        RunGuarded<LogCategory::kTlFactory>("destroying a transport layer", [&] { library.Destroy(refused); });
    };
    // A null layer never reaches the deleter. Any other is given up by the pointer only after
    // Add() has recorded it, so a refusal or an exception destroys it.
    std::unique_ptr<ITransportLayer, decltype(destroy)> layer(library.Create(info), destroy);
    return Add(layer.get(), library) ? layer.release() : nullptr;
}

bool TlMap::Add(ITransportLayer* layer, const TlLibHelper& library) {
    if (layer == nullptr) {
        return false;
    }
    // Without a count the layer would be destroyed under its first device.
    if (dynamic_cast<ITransportLayerPrivate*>(layer) == nullptr) {
        KOVRA_LOG(TlFactory, Error, "A transport layer of TL lib '%s' lacks ITransportLayerPrivate and won't be used.",
                  library.Path().c_str());
        return false;
    }
    String_t fullName = FullNameOf(*layer, library);
    // The name decides, not the pointer: a second object of the same full name is refused too,
    // even from another plug-in.
    if (FindByFullName(fullName) != nullptr) {
        GENICAM_THROW(LogicalErrorException, "Tried to add the same transport layer twice");
    }
    m_layers.emplace(layer, Entry{&library, std::move(fullName)});
    return true;
}

void TlMap::Destroy(ITransportLayer* layer) {
    // Read before the removal, which destroys the entry. For a layer that is not recorded, at()
    // throws std::out_of_range.
    const TlLibHelper* library = m_layers.at(layer).library;
    // Removed first, so that the record is gone even if the plug-in throws. The loop in
    // DestroyRemaining() relies on this to come to an end.
    Remove(layer);
    library->Destroy(layer);
}

void TlMap::DestroyRemaining() {
    if (!m_layers.empty()) {
        KOVRA_LOG(TlFactory, Warning,
                  "There are still %zu TLs referenced. Check you calls to CTlFactory::ReleaseTl() and make sure you "
                  "have called DestroyDevice() for each successfully created device.!",
                  m_layers.size());
    }
    // A dying layer may release others, so no iterator is kept.
    while (!m_layers.empty()) {
        ITransportLayer* layer = m_layers.begin()->first;
        // Needs the record that Destroy() erases, so it comes first. It has a guard of its own, so
        // that a layer which fails here is still destroyed.
        RunGuarded<LogCategory::kTlFactory>("referencing a transport layer", [&] { AddRef(*layer); });
        RunGuarded<LogCategory::kTlFactory>("destroying a transport layer", [&] { Destroy(layer); });
    }
}

const TlLibHelper* TlMap::FindLibrary(const ITransportLayer* layer) const {
    const auto entry = m_layers.find(layer);
    return entry != m_layers.end() ? entry->second.library : nullptr;
}

// The map is ordered by pointer, so this walks all entries. Add() keeps the names unique, so at
// most one matches.
ITransportLayer* TlMap::FindByFullName(const String_t& fullName) const {
    for (const auto& [layer, entry] : m_layers) {
        if (entry.fullName == fullName) {
            return layer;
        }
    }
    return nullptr;
}

// Takes the plug-in as an argument because Add() asks for the name before the layer is in the map,
// where CallingPrivateSide() would look.
String_t TlMap::FullNameOf(const ITransportLayer& layer, const TlLibHelper& library) {
    return Calling(library, "describing a transport layer", [&] { return layer.GetTlInfo().GetFullName(); });
}

void TlMap::AddRef(ITransportLayer& layer) const {
    CallingPrivateSide(layer, "referencing a transport layer", [](ITransportLayerPrivate& side) { side.AddRef(); });
}

// Passes on the layer's own result and leaves the record in place, whatever the number. Destroying
// the layer is a separate step.
uint32_t TlMap::Release(ITransportLayer& layer) const {
    return CallingPrivateSide(layer, "releasing a transport layer",
                              [](ITransportLayerPrivate& side) { return side.Release(); });
}

void TlMap::SetProperty(ITransportLayer& layer, int id, const void* data, size_t size) const {
    CallingPrivateSide(layer, "setting a property of a transport layer",
                       [&](ITransportLayerPrivate& side) { side.SetProperty(id, data, size); });
}

}  // namespace Kovra
