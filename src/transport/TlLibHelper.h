#pragma once

#include <kovra/TransportLayer.h>

#include "runtime/LoadedLibrary.h"

namespace Kovra {

/// One plug-in, which stays loaded for as long as this object lives. Its loading and unloading run its code, as its
/// calls do.
class TlLibHelper {
public:
    TlLibHelper() = default;
    ~TlLibHelper();
    TlLibHelper(const TlLibHelper&) = delete;
    TlLibHelper& operator=(const TlLibHelper&) = delete;

    /// Returns false, and logs why, when the file is no library or lacks one of the three exports.
    bool Load(const String_t& path);

    const String_t& Path() const { return m_path; }

    /// Marks the calling thread, for as long as it lives, as inside a call that the factory makes to the plug-in. Every
    /// such call is made under one. Under the factory's lock the factory refuses most calls from there: they would come
    /// round to the plug-in again, or make layers work under the lock. KovraTerminate() from inside any of them would
    /// unload the plug-in under its own call, and so does not stop the library.
    class PlugInCall {
    public:
        /// What the factory may still be asked from inside the call. Everything is for the calls made without the lock.
        enum class Allowing { Nothing, ListingAndReleasing, AnotherLayer, Everything };

        PlugInCall(const TlLibHelper& plugIn, const char* what, Allowing allowed = Allowing::Nothing,
                   String_t layer = {});
        ~PlugInCall();
        PlugInCall(const PlugInCall&) = delete;
        PlugInCall& operator=(const PlugInCall&) = delete;

        /// The innermost call on the calling thread, or null.
        static const PlugInCall* OnThisThread();

        const TlLibHelper& library;
        /// What the plug-in is doing, such as "creating a transport layer".
        const char* const doing;
        const Allowing allowing;
        /// The full name of the layer that is being created, which is not another.
        const String_t making;

    private:
        const PlugInCall* const m_outer;
    };

    /// Call the exports, each as a PlugInCall.
    /// \throws LogicalErrorException unless Load() has succeeded.
    void GetTlInfoList(TlInfoList& list, bool addToList) const;
    ITransportLayer* Create(const CTlInfo& info) const;
    void Destroy(ITransportLayer* layer) const;

private:
    void Unload();

    decltype(&::Create) m_create = nullptr;
    decltype(&::Destroy) m_destroy = nullptr;
    decltype(&::GetTLInfoList) m_getTlInfoList = nullptr;
    LoadedLibrary m_library;
    String_t m_path;
};

}  // namespace Kovra
