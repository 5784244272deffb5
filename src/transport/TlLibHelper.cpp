#include "transport/TlLibHelper.h"

#include <utility>

#include <genicam/Exception.h>

#include "runtime/Log.h"

namespace Kovra {
namespace {

thread_local const TlLibHelper* t_listing = nullptr;

// Marks the calling thread as inside a plug-in's listing, for as long as it lives.
class Listing {
public:
    explicit Listing(const TlLibHelper& library) : m_outer(std::exchange(t_listing, &library)) {}
    ~Listing() { t_listing = m_outer; }
    Listing(const Listing&) = delete;
    Listing& operator=(const Listing&) = delete;

private:
    const TlLibHelper* m_outer;
};

template <class Function>
Function& Required(Function* function, const char* name) {
    if (function == nullptr) {
        GENICAM_THROW(LogicalErrorException, "Incomplete Transportlayer: missing %s function", name);
    }
    return *function;
}

}  // namespace

bool TlLibHelper::Load(const String_t& path) {
    m_path = path;
    KOVRA_LOG(TlFactory, Notice, "Trying to load TL lib '%s'", path.c_str());
    // The path is that of a file which has been found. Expanding a "$" or "%" in it would name another file.
    if (!m_library.LoadVerbatim(path.c_str())) {
        KOVRA_LOG(TlFactory, Error, "Could not load TL lib '%s' : %s", path.c_str(), m_library.LastError().c_str());
        return false;
    }
    void* const getTlInfoList = m_library.GetSymbol("GetTLInfoList");
    void* const create = m_library.GetSymbol("Create");
    void* const destroy = m_library.GetSymbol("Destroy");
    if (getTlInfoList == nullptr || create == nullptr || destroy == nullptr) {
        m_library.Unload();
        KOVRA_LOG(TlFactory, Warning, "Could not find required exports in TL lib '%s'. Lib won't be used.",
                  path.c_str());
        return false;
    }
    m_getTlInfoList = reinterpret_cast<decltype(m_getTlInfoList)>(getTlInfoList);
    m_create = reinterpret_cast<decltype(m_create)>(create);
    m_destroy = reinterpret_cast<decltype(m_destroy)>(destroy);
    return true;
}

void TlLibHelper::GetTlInfoList(TlInfoList& list, bool addToList) const {
    auto& getTlInfoList = Required(m_getTlInfoList, "Info");
    const Listing listing(*this);
    getTlInfoList(list, addToList);
}

const TlLibHelper* TlLibHelper::ListingOnThisThread() { return t_listing; }

ITransportLayer* TlLibHelper::Create(const CTlInfo& info) const { return Required(m_create, "Create")(info); }

void TlLibHelper::Destroy(ITransportLayer* layer) const { Required(m_destroy, "Destroy")(layer); }

}  // namespace Kovra
