#pragma once

#include <kovra/TransportLayer.h>

#include "runtime/LoadedLibrary.h"

namespace Kovra {

/// One plug-in, which stays loaded for as long as this object lives.
class TlLibHelper {
public:
    /// Returns false, and logs why, when the file is no library or lacks one of the three exports.
    bool Load(const String_t& path);

    const String_t& Path() const { return m_path; }

    /// Call the exports.
    /// \throws LogicalErrorException unless Load() has succeeded.
    void GetTlInfoList(TlInfoList& list, bool addToList) const;

    /// The plug-in that lists its layers on the calling thread, or null.
    static const TlLibHelper* ListingOnThisThread();
    ITransportLayer* Create(const CTlInfo& info) const;
    void Destroy(ITransportLayer* layer) const;

private:
    decltype(&::Create) m_create = nullptr;
    decltype(&::Destroy) m_destroy = nullptr;
    decltype(&::GetTLInfoList) m_getTlInfoList = nullptr;
    LoadedLibrary m_library;
    String_t m_path;
};

}  // namespace Kovra
