#include "transport/TlLibraryList.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include <genicam/Exception.h>
#include <kovra/Utilities.h>
#include <kovra/internal/RegularFile.h>

#include "runtime/Log.h"
#include "transport/FirstFailure.h"

namespace Kovra {
namespace {

constexpr std::string_view kPlugInPrefix = "Kovra";
constexpr std::string_view kPlugInSuffix = "_v12_TL.dll";

// Sorted, so that which of two plug-ins wins does not depend on the file system. A name that merely extends another,
// such as that of a backup copy, comes after it.
std::vector<std::string> FindPlugInFiles(const std::string& folderWithSeparator) {
    namespace fs = std::filesystem;
    std::vector<std::string> paths;
    std::error_code error;
    for (fs::directory_iterator entry(folderWithSeparator, error), end; !error && entry != end;
         entry.increment(error)) {
        const std::string name = entry->path().filename().string();
        if (name.starts_with(kPlugInPrefix) && name.ends_with(kPlugInSuffix)) {
            paths.push_back(folderWithSeparator + name);
        }
    }
    // Otherwise a wrong KOVRA_TL_PATH would show only as a system without cameras.
    if (error) {
        KOVRA_LOG(TlFactory, Warning, "The folder '%s' of the TL libs cannot be listed: %s.",
                  folderWithSeparator.c_str(), error.message().c_str());
    }
    const auto stem = [](std::string_view path) { return path.substr(0, path.size() - kPlugInSuffix.size()); };
    std::sort(paths.begin(), paths.end(), [&](const auto& a, const auto& b) { return stem(a) < stem(b); });
    return paths;
}

bool IsOffered(const CTlInfo& layer, const TlInfoList& offers) {
    return std::any_of(offers.begin(), offers.end(),
                       [&](const CTlInfo& offer) { return offer.GetFullName() == layer.GetFullName(); });
}

// A list of its own for each call, so that a plug-in which fails half way leaves nothing behind. A layer that is
// offered already, by a copy of the same plug-in for instance, is left out, or the factory would ask it twice; the
// layers left out are returned.
TlInfoList AppendOffersOf(const TlLibHelper& library, TlInfoList& offers) {
    TlInfoList own;
    library.GetTlInfoList(own, true);
    TlInfoList duplicates;
    for (const CTlInfo& offer : own) {
        if (IsOffered(offer, offers)) {
            duplicates.push_back(offer);
        } else {
            offers.push_back(offer);
        }
    }
    return duplicates;
}

// Whether the library has something of its own to offer.
bool AppendOffersLoggingDuplicates(const TlLibHelper& library, TlInfoList& offers) {
    const size_t before = offers.size();
    const TlInfoList duplicates = AppendOffersOf(library, offers);
    for (const CTlInfo& duplicate : duplicates) {
        KOVRA_LOG(TlFactory, Warning, "TL lib '%s' is a duplicate: its transport layer '%s' is offered already.",
                  library.Path().c_str(), duplicate.GetFullName().c_str());
    }
    return duplicates.empty() || offers.size() > before;
}

}  // namespace

void TlLibraryList::Scan(const char* folder, TlInfoList& offers) {
    // The folder is not searched again once a plug-in is loaded, so stopping early would hide the rest for good.
    FirstFailure failure;
    for (const std::string& path : FindPlugInFiles(std::string(folder) + getKovraPathSeperator())) {
        // The loader would wait for ever on a pipe.
        if (!IsRegularFile(path.c_str())) {
            KOVRA_LOG(TlFactory, Warning, "TL lib '%s' is no regular file and won't be used.", path.c_str());
            continue;
        }
        // Declared outside the try block, because it must outlive an exception of the plug-in.
        auto library = std::make_unique<TlLibHelper>();
        try {
            if (library->Load(path.c_str()) && AppendOffersLoggingDuplicates(*library, offers)) {
                m_libraries.usable.push_back(std::move(library));
            }
        } catch (const GenICam::RuntimeException& exception) {
            KOVRA_LOG(TlFactory, Warning, "TL lib '%s' failed to list its transport layers and won't be used: %s",
                      path.c_str(), exception.GetDescription());
        } catch (...) {
            KeepForException(std::move(library));
            failure.KeepCurrent();
        }
    }
    failure.RethrowIfAny();
}

void TlLibraryList::AppendOffers(TlInfoList& offers) const {
    FirstFailure failure;
    for (const auto& library : m_libraries.usable) {
        failure.Try([&] { AppendOffersOf(*library, offers); });
    }
    failure.RethrowIfAny();
}

std::optional<TlLibraryList::Offer> TlLibraryList::FindOffer(
    const std::function<bool(const CTlInfo&)>& isWanted) const {
    FirstFailure failure;
    for (const auto& library : m_libraries.usable) {
        TlInfoList offers;
        failure.Try([&] { AppendOffersOf(*library, offers); });
        for (const CTlInfo& info : offers) {
            if (isWanted(info)) {
                return Offer{*library, info};
            }
        }
    }
    failure.RethrowIfAny();
    return std::nullopt;
}

void TlLibraryList::Clear() {
    // A KovraAutoInitTerm inside a try block stops the library before the handler sees the exception.
    if (std::uncaught_exceptions() > 0 || std::current_exception()) {
        for (auto& library : m_libraries.usable) {
            KeepForException(std::move(library));
        }
    } else {
        m_libraries.keptForExceptions.clear();
    }
    m_libraries.usable.clear();
}

void TlLibraryList::KeepForException(std::unique_ptr<TlLibHelper> library) {
    const String_t path = library->Path();
    m_libraries.keptForExceptions.try_emplace(path, std::move(library));
}

}  // namespace Kovra
