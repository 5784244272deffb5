#include "transport/TlFactoryLifetime.h"

#include <atomic>
#include <cstddef>
#include <new>

#include <genicam/Exception.h>
#include <kovra/TlFactory.h>

#include "transport/TlLibHelper.h"

namespace Kovra {
namespace {

std::atomic<CTlFactory*> g_factory{nullptr};

}  // namespace

CTlFactory& CTlFactory::GetInstance() {
    CTlFactory* factory = g_factory;
    if (factory == nullptr) {
        GENICAM_THROW(RuntimeException, "TLFactory not instanciated, you must call KovraInitialize()");
    }
    return *factory;
}

void TlFactoryLifetime::Create() {
    // One object serves every start and is only ever emptied, so that a reference which a caller has kept past
    // KovraTerminate() leads to an exception instead of into freed memory.
    alignas(CTlFactory) static std::byte storage[sizeof(CTlFactory)];
    static CTlFactory* const factory = new (storage) CTlFactory;

    // The last stop may have been cut short.
    Destroy();
    try {
        factory->Start();
    } catch (const std::bad_alloc&) {
        GENICAM_THROW(BadAllocException, "Could not allocate TL factory.");
    }
    g_factory = factory;
}

void TlFactoryLifetime::Destroy() {
    // Dying layers may still ask for the instance.
    if (CTlFactory* factory = g_factory) {
        factory->Terminate();
        g_factory = nullptr;
    }
}

std::optional<TlFactoryLifetime::PlugInCall> TlFactoryLifetime::PlugInCallOnThisThread() {
    const TlLibHelper::PlugInCall* call = TlLibHelper::PlugInCall::OnThisThread();
    if (call == nullptr) {
        return std::nullopt;
    }
    // The one kind of call that the factory makes without its lock allows everything.
    return PlugInCall{"TL lib '" + std::string(call->library.Path()) + "' while " + call->doing,
                      call->allowing != TlLibHelper::PlugInCall::Allowing::Everything};
}

}  // namespace Kovra
