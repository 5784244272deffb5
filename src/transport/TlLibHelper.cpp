/*
 * Loads a plug-in, looks up its three exports and forwards calls to them, each under a PlugInCall
 * marker. The markers of a thread form a stack: t_call points to the innermost, and each remembers
 * the one that it has replaced. Load() must succeed before the exports can be called, since it
 * sets the function pointers as its last step.
 */
#include "transport/TlLibHelper.h"

#include <utility>

#include <genicam/Exception.h>

#include "runtime/Log.h"

namespace Kovra {
namespace {

thread_local const TlLibHelper::PlugInCall* t_call = nullptr;

// A pointer that is still null, because Load() has not succeeded, becomes an exception here
// instead of a call through null.
template <class Function>
Function& Required(Function* function, const char* name) {
    if (function == nullptr) {
        GENICAM_THROW(LogicalErrorException, "Incomplete Transportlayer: missing %s function", name);
    }
    return *function;
}

}  // namespace

TlLibHelper::~TlLibHelper() { Unload(); }

bool TlLibHelper::Load(const String_t& path) {
    m_path = path;
    KOVRA_LOG(TlFactory, Notice, "Trying to load TL lib '%s'", path.c_str());
    // The path is that of a file which has been found. Expanding a "$" or "%" in it would name another file.
    bool loaded = false;
    {
        // The block ends the marker once loading is over, so that the logging below does not count
        // as a call of the plug-in.
        const PlugInCall call(*this, "loading it");
        loaded = m_library.LoadVerbatim(path.c_str());
    }
    if (!loaded) {
        KOVRA_LOG(TlFactory, Error, "Could not load TL lib '%s' : %s", path.c_str(), m_library.LastError().c_str());
        return false;
    }
    void* const getTlInfoList = m_library.GetSymbol("GetTLInfoList");
    void* const create = m_library.GetSymbol("Create");
    void* const destroy = m_library.GetSymbol("Destroy");
    // Checked before a member is set: a library that lacks an export leaves the pointers null, and
    // later calls throw in Required().
    if (getTlInfoList == nullptr || create == nullptr || destroy == nullptr) {
        Unload();
        KOVRA_LOG(TlFactory, Warning, "Could not find required exports in TL lib '%s'. Lib won't be used.",
                  path.c_str());
        return false;
    }
    m_getTlInfoList = reinterpret_cast<decltype(m_getTlInfoList)>(getTlInfoList);
    m_create = reinterpret_cast<decltype(m_create)>(create);
    m_destroy = reinterpret_cast<decltype(m_destroy)>(destroy);
    return true;
}

// m_outer is declared last and so initialised last: the marker shows on the thread only when its
// other members are set. If A, while creating a layer, has one of B created, t_call goes from A's
// marker to B's and, when that ends, back to A's.
TlLibHelper::PlugInCall::PlugInCall(const TlLibHelper& plugIn, const char* what, Allowing allowed, String_t layer)
    : library(plugIn), doing(what), allowing(allowed), making(std::move(layer)), m_outer(std::exchange(t_call, this)) {}

// Right only when markers end on their own thread and in reverse order, as local variables do.
TlLibHelper::PlugInCall::~PlugInCall() { t_call = m_outer; }

const TlLibHelper::PlugInCall* TlLibHelper::PlugInCall::OnThisThread() { return t_call; }

void TlLibHelper::Unload() {
    const PlugInCall call(*this, "unloading it");
    m_library.Unload();
}

void TlLibHelper::GetTlInfoList(TlInfoList& list, bool addToList) const {
    auto& getTlInfoList = Required(m_getTlInfoList, "Info");
    const PlugInCall call(*this, "listing its transport layers");
    getTlInfoList(list, addToList);
}

ITransportLayer* TlLibHelper::Create(const CTlInfo& info) const {
    auto& create = Required(m_create, "Create");
    // It may make a layer of another plug-in that it builds on.
    const PlugInCall call(*this, "creating a transport layer", PlugInCall::Allowing::AnotherLayer, info.GetFullName());
    return create(info);
}

void TlLibHelper::Destroy(ITransportLayer* layer) const {
    auto& destroy = Required(m_destroy, "Destroy");
    // It may give back a layer that it has built on.
    const PlugInCall call(*this, "destroying a transport layer", PlugInCall::Allowing::ListingAndReleasing);
    destroy(layer);
}

}  // namespace Kovra
