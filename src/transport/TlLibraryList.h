#pragma once

#include <functional>
#include <list>
#include <map>
#include <memory>
#include <optional>

#include "transport/TlLibHelper.h"

namespace Kovra {

/// The loaded plug-ins, in the order of their loading. Guarded by the factory's lock.
class TlLibraryList {
public:
    /// A transport layer that a plug-in can make.
    struct Offer {
        const TlLibHelper& library;
        CTlInfo info;
    };

    TlLibraryList() : m_libraries() {}

    /// Unloads nothing: when KovraTerminate() was not called, threads of the plug-ins may still be running their code.
    ~TlLibraryList() {}

    bool IsEmpty() const { return m_libraries.usable.empty(); }

    /// Loads the plug-ins of a folder and appends their offers. One that is no regular file, cannot be loaded, or
    /// throws a RuntimeException, is passed over, and so is one that offers only layers of full names that an earlier
    /// one offers. Any other exception reaches the caller, but only after all files were tried.
    void Scan(const char* folder, TlInfoList& offers);

    /// Each full name once, from the first plug-in that offers it. A plug-in's exception reaches the caller after the
    /// others have been asked.
    void AppendOffers(TlInfoList& offers) const;

    /// The first offer that is wanted. A plug-in's exception reaches the caller only when no other has such an offer.
    std::optional<Offer> FindOffer(const std::function<bool(const CTlInfo&)>& isWanted) const;

    /// Empties the list. The plug-ins are unloaded unless an exception, which may be theirs, is alive on this thread.
    void Clear();

private:
    void KeepForException(std::unique_ptr<TlLibHelper> library);

    struct Libraries {
        std::list<std::unique_ptr<TlLibHelper>> usable;

        // Out of use, but an exception may still need their code for its text and its destructor. One for each path.
        std::map<String_t, std::unique_ptr<TlLibHelper>> keptForExceptions;
    };

    // The union keeps the destructor from running.
    union {
        Libraries m_libraries;
    };
};

// Guarded by the factory's lock, which a global cannot name to the compiler, as it is a member of the factory.
extern TlLibraryList g_tlLibraries;

}  // namespace Kovra
