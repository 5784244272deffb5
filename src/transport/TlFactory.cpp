/*
 * Creates transport layers from plug-in libraries, counts the references on them and runs device
 * work through them. A request gets a counted layer from CreateTl() and passes it to UseLayer(),
 * which calls the plug-in without m_lock, leaves an implicit reference on the layer and gives the
 * caller's back. Start() has to come first and Terminate() last; between them m_map is set, which
 * is what checkInitialized() tests. Methods that hold m_lock call others that take it again, so
 * the lock must be recursive.
 */
#include <algorithm>
#include <climits>
#include <string>
#include <type_traits>

#include <genicam/Exception.h>
#include <kovra/Device.h>
#include <kovra/TlFactory.h>
#include <kovra/Utilities.h>

#include "runtime/CurrentException.h"
#include "runtime/FailedSteps.h"
#include "runtime/Log.h"
#include "transport/DeviceFilter.h"
#include "transport/FirstFailure.h"
#include "transport/ImplicitTlRefs.h"
#include "transport/TlLibHelper.h"
#include "transport/TlLibraryList.h"
#include "transport/TlMap.h"

namespace Kovra {
namespace {

/// Gives back a reference that CreateTl() has handed out.
struct LayerReleaser {
    CTlFactory* factory;

    // Runs from destructors, possibly while another exception is on its way, so a failure to
    // release must not leave it.
    void operator()(const ITransportLayer* layer) const {
        RunGuarded<LogCategory::kTlFactory>("releasing a transport layer", [&] { factory->ReleaseTl(layer); });
    }
};
using LayerReference = std::unique_ptr<ITransportLayer, LayerReleaser>;

// Masking keeps the result from turning negative for sizes above INT_MAX.
int AsCount(size_t size) { return static_cast<int>(size & INT_MAX); }

// The result carries a counted reference, which the caller has to pass on to UseLayer() to have it
// given back.
ITransportLayer& RequireLayer(CTlFactory& factory, const String_t& deviceClass) {
    ITransportLayer* layer = factory.CreateTl(deviceClass);
    if (layer == nullptr) {
        GENICAM_THROW(RuntimeException, "The transport layer for device class '%s' could not be created.",
                      deviceClass.c_str());
    }
    return *layer;
}

[[noreturn]] void LogAndThrow(const std::string& message) {
    KOVRA_LOG(TlFactory, Error, "%s", message.c_str());
    GENICAM_THROW(RuntimeException, "%s", message.c_str());
}

void EnumerateLoggingFailure(ITransportLayer& layer, DeviceInfoList& list, const DeviceInfoList& filter,
                             FirstFailure& layerFailure) {
    try {
        // Appends, since the list already holds the devices of the layers asked before.
        layer.EnumerateDevices(list, filter, true);
    } catch (const GenICam::GenericException& exception) {
        KOVRA_LOG(TlFactory, Warning, "Exception while enumerating %s devices. Error: '%s'",
                  layer.GetTlInfo().GetDeviceClass().c_str(), exception.GetDescription());
        // The exception ends here so that the remaining layers are still asked. What becomes of it
        // is up to whoever owns layerFailure.
        layerFailure.KeepCurrent();
    } catch (...) {
        KOVRA_LOG(TlFactory, Notice, "Unknown error while enumerating %s devices.",
                  layer.GetTlInfo().GetDeviceClass().c_str());
        layerFailure.KeepCurrent();
    }
}

// How much a plug-in asks of the factory.
enum class Request { ListOrRelease, NewLayer, DeviceWork };

// A plug-in that the factory calls under its lock may do no more than its call allows.
void RefuseFromPlugInCall(Request request, const String_t& layer = {}) {
    // Null when this thread is not inside a plug-in call; then there is no restriction.
    const TlLibHelper::PlugInCall* call = TlLibHelper::PlugInCall::OnThisThread();
    if (call == nullptr) {
        return;
    }
    using Allowing = TlLibHelper::PlugInCall::Allowing;
    // Listing and releasing are refused only under Nothing, and device work needs Everything. A
    // new layer is also possible under AnotherLayer if its name differs: a plug-in that is making
    // layer A may ask for B, but asking for A would start the same creation again.
    const bool allowed =
        call->allowing == Allowing::Everything ||
        (request == Request::ListOrRelease && call->allowing != Allowing::Nothing) ||
        (request == Request::NewLayer && call->allowing == Allowing::AnotherLayer && layer != call->making);
    if (!allowed) {
        GENICAM_THROW(LogicalErrorException, "TL lib '%s' called the TL factory while %s.",
                      call->library.Path().c_str(), call->doing);
    }
}

}  // namespace

CTlFactory::CTlFactory() = default;
CTlFactory::~CTlFactory() = default;

// The new objects are built before the members change, so an exception leaves m_map as it was.
void CTlFactory::Start() {
    auto map = std::make_unique<TlMap>();
    auto implicitRefs = std::make_unique<ImplicitTlRefs>();
    InstallGlobalDeviceFilter();

    const GenApi::MutexLock lock(m_lock);
    m_map = std::move(map);
    m_implicitRefs = std::move(implicitRefs);
}

void CTlFactory::Terminate() {
    const GenApi::MutexLock lock(m_lock);
    // Withdrawn now but freed last, because a layer may have kept the pointer.
    const std::unique_ptr<DeviceInfoList> filter = TakeGlobalDeviceFilter();
    // Needs m_map to be still set, because ReleaseTl() calls checkInitialized() and looks the
    // layer up there.
    m_implicitRefs->ReleaseAll(*this);
    m_map->DestroyRemaining();
    // Comes after the layers have been destroyed, because destroying a layer still needs the
    // library that made it.
    g_tlLibraries.Clear();
    m_implicitRefs.reset();
    // From here on checkInitialized() throws.
    m_map.reset();
}

// The answer stays true only as long as the caller holds m_lock itself. Called without it, this is
// an early test, and the methods used afterwards test again.
void CTlFactory::checkInitialized() const {
    RefuseFromPlugInCall(Request::ListOrRelease);
    const GenApi::MutexLock lock(m_lock);
    if (!m_map) {
        GENICAM_THROW(LogicalErrorException,
                      "Do not use any kovra object after Kovra::KovraTerminate() has been called.");
    }
}

/// Takes over the caller's reference on \p layer. The operation runs without the lock, since it may take long.
template <class Operation>
auto CTlFactory::UseLayer(ITransportLayer& layer, const char* doing, Operation operation) {
    // Must stay the first statement: from here on the reference is given back on every way out,
    // also when the next line refuses the call. Being destroyed last, it also outlives
    // keepLayer().
    const LayerReference reference(&layer, {this});
    RefuseFromPlugInCall(Request::DeviceWork);
    const TlLibHelper* library = nullptr;
    {
        const GenApi::MutexLock lock(m_lock);
        checkInitialized();
        // The layer is in the map as long as the caller's reference holds it there, so the library
        // can be used below without the lock.
        library = m_map->FindLibrary(&layer);
    }
    const auto work = [&] {
        // Everything is allowed because m_lock is not held here, so the plug-in may call back into
        // the factory.
        const TlLibHelper::PlugInCall call(*library, doing, TlLibHelper::PlugInCall::Allowing::Everything);
        return operation(layer);
    };
    // Runs after the work has succeeded and before the caller's reference goes. If that reference
    // is the only one, Add() makes the count 2 and the release leaves 1, so a device just created
    // keeps its layer. If the work throws, no implicit reference is added, and a layer with no
    // other reference is destroyed.
    const auto keepLayer = [&] {
        const GenApi::MutexLock lock(m_lock);
        checkInitialized();
        m_implicitRefs->Add(layer, *m_map);
    };
    // A void result cannot be stored while keepLayer() runs, hence the two branches.
    if constexpr (std::is_void_v<decltype(operation(layer))>) {
        work();
        keepLayer();
    } else {
        auto result = work();
        keepLayer();
        return result;
    }
}

// Each public operation passes on nothing but GenICam exceptions, whatever a plug-in throws.

int CTlFactory::EnumerateTls(TlInfoList& list) try {
    const GenApi::MutexLock lock(m_lock);
    checkInitialized();
    list.clear();
    // Held back until the list is sorted, so that the caller has the layers found so far, in
    // order, in spite of the exception.
    FirstFailure failure;
    // Not through failure.Try, whose step the lock rules would take as called without the lock.
    try {
        if (g_tlLibraries.IsEmpty()) {
            InternalEnumerateTls(list);
        } else {
            g_tlLibraries.AppendOffers(list);
        }
    } catch (...) {
        failure.KeepCurrent();
    }
    std::sort(list.begin(), list.end());
    failure.RethrowIfAny();
    return AsCount(list.size());
} catch (...) {
    RethrowAsGenICamException();
}

void CTlFactory::InternalEnumerateTls(TlInfoList& list) {
    g_tlLibraries.Scan(getKovraFolderPath(FolderType_TransportLayer), list);
}

// Called for its effect on g_tlLibraries; the list is thrown away. As long as no library is
// loaded, the next call scans again. Both callers hold m_lock.
void CTlFactory::LoadLibrariesIfNone() {
    if (g_tlLibraries.IsEmpty()) {
        TlInfoList unused;
        InternalEnumerateTls(unused);
    }
}

ITransportLayer* CTlFactory::CreateTl(const CTlInfo& info) try {
    const GenApi::MutexLock lock(m_lock);
    checkInitialized();
    // Comes before the lookup, so the rule for plug-ins applies to layers that already exist too.
    RefuseFromPlugInCall(Request::NewLayer, info.GetFullName());
    // A full name has one shared layer, and each call adds a reference that the caller must give
    // back with ReleaseTl().
    if (ITransportLayer* live = m_map->FindByFullName(info.GetFullName())) {
        m_map->AddRef(*live);
        return live;
    }
    LoadLibrariesIfNone();
    // Stricter than the lookup above: a new layer needs an offer equal to the whole description,
    // not just one of the same name.
    const auto offer = g_tlLibraries.FindOffer([&](const CTlInfo& offered) { return offered == info; });
    // Owned from the start, so that an exception in the steps below releases the layer. Without a
    // matching offer it stays null, and so does the result.
    LayerReference layer(offer ? m_map->Create(offer->library, info) : nullptr, {this});
    if (layer) {
        m_map->AddRef(*layer);
        if (PassesGlobalDeviceFilter(info.GetDeviceClass())) {
            const uint8_t yes = 1;
            m_map->SetProperty(*layer, kTlPropertyPassesDeviceFilter, &yes, sizeof yes);
        }
    }
    // Hands the reference to the caller; the releaser does not run.
    return layer.release();
} catch (...) {
    RethrowAsGenICamException();
}

ITransportLayer* CTlFactory::CreateTl(const String_t& deviceClass) try {
    const GenApi::MutexLock lock(m_lock);
    checkInitialized();
    LoadLibrariesIfNone();
    const auto offer =
        g_tlLibraries.FindOffer([&](const CTlInfo& offered) { return offered.GetDeviceClass() == deviceClass; });
    // The first offer of the class wins. The lock is still held, so the libraries cannot change
    // between the search and the creation.
    return offer ? CreateTl(offer->info) : nullptr;
} catch (...) {
    RethrowAsGenICamException();
}

void CTlFactory::ReleaseTl(const ITransportLayer* layer) try {
    if (layer == nullptr) {
        return;
    }
    const GenApi::MutexLock lock(m_lock);
    checkInitialized();
    // No exception, because this is mostly called by destructors.
    const TlLibHelper* const library = m_map->FindLibrary(layer);
    if (library == nullptr) {
        KOVRA_LOG(TlFactory, Warning, "CTlFactory::ReleaseTl() was called for a transport layer that does not exist.");
        return;
    }
    auto* released = const_cast<ITransportLayer*>(layer);
    // The last reference destroys the layer. Forget() comes first, so that no pointer to a
    // destroyed layer stays behind for ReleaseAll().
    if (m_map->Release(*released) == 0) {
        m_implicitRefs->Forget(released);
        m_map->Destroy(released);
    }
} catch (...) {
    RethrowAsGenICamException();
}

int CTlFactory::EnumerateDevices(DeviceInfoList& list, const DeviceInfoList& filter, bool addToList) try {
    checkInitialized();
    if (!addToList) {
        list.clear();
    }
    // Here a layer that fails to enumerate is only logged.
    FirstFailure logged;
    EnumerateKeepingFailure(list, filter, logged);
    // The size of the whole list: with addToList set, entries from before the call are counted
    // too.
    return AsCount(list.size());
} catch (...) {
    RethrowAsGenICamException();
}

// Asks the layers one after the other and keeps two kinds of failure apart. One that a layer
// reports while enumerating goes to layerFailure, and the caller decides about it. One in
// scanning, creating or using a layer is thrown at the end, after the other offers have had their
// turn: if the second of three layers cannot be created, the list still receives the devices of
// the first and third.
void CTlFactory::EnumerateKeepingFailure(DeviceInfoList& list, const DeviceInfoList& filter,
                                         FirstFailure& layerFailure) {
    FirstFailure failure;
    TlInfoList offers;
    failure.Try([&] { EnumerateTls(offers); });
    for (const CTlInfo& offer : offers) {
        failure.Try([&] {
            if (ITransportLayer* layer = CreateTl(offer)) {
                UseLayer(*layer, "enumerating devices",
                         [&](ITransportLayer& used) { EnumerateLoggingFailure(used, list, filter, layerFailure); });
            }
        });
    }
    failure.RethrowIfAny();
}

// Finds the device for a description that names no class. Two matches are an error unless
// firstOnly is set; then the first one in the order of the offers is taken.
CDeviceInfo CTlFactory::FindDevice(const CDeviceInfo& wanted, bool firstOnly) {
    checkInitialized();
    DeviceInfoList filter;
    filter.push_back(wanted);
    DeviceInfoList found;
    FirstFailure layerFailure;
    EnumerateKeepingFailure(found, filter, layerFailure);
    if (found.empty()) {
        // The layer's own words say more than that there is nothing, and are what the caller would get with the class.
        if (layerFailure.HasText()) {
            layerFailure.RethrowIfAny();
        }
        LogAndThrow("No device is available or no device contains the provided device info properties.");
    }
    if (found.size() > 1 && !firstOnly) {
        LogAndThrow("Ambiguous device info properties. " + std::to_string(found.size()) +
                    " devices match the provided device info properties.");
    }
    return found.front();
}

int CTlFactory::EnumerateDevices(DeviceInfoList& list, bool addToList) {
    return EnumerateDevices(list, DeviceInfoList(), addToList);
}

IKovraDevice* CTlFactory::CreateDevice(const String_t& fullName) try {
    KOVRA_LOG(TlFactory, Warning,
              "The function CTlFactory::CreateDevice(const String_t& fullname) is deprecated. Please use "
              "CTlFactory::CreateDevice(const CDeviceInfo& di) instead.");
    checkInitialized();
    DeviceInfoList devices;
    FirstFailure layerFailure;
    EnumerateKeepingFailure(devices, DeviceInfoList(), layerFailure);
    // The name is compared here because the enumeration ran without a filter.
    const auto named = std::find_if(devices.begin(), devices.end(),
                                    [&](const CDeviceInfo& device) { return device.GetFullName() == fullName; });
    if (named == devices.end() && layerFailure.HasText()) {
        // As when a description without a class finds nothing.
        layerFailure.RethrowIfAny();
    }
    // The enumeration has given its references back, so a new one is needed for the work. Without
    // a match the result is null, whereas the overloads that take a description throw.
    ITransportLayer* layer = named != devices.end() ? CreateTl(named->GetDeviceClass()) : nullptr;
    if (layer == nullptr) {
        return nullptr;
    }
    return UseLayer(*layer, "creating a device", [&](ITransportLayer& used) { return used.CreateDevice(fullName); });
} catch (...) {
    RethrowAsGenICamException();
}

IKovraDevice* CTlFactory::CreateDevice(const CDeviceInfo& info, const GenICam::gcstring_vector& options) {
    return InternalCreateDevice(info, options, false);
}

IKovraDevice* CTlFactory::CreateFirstDevice(const CDeviceInfo& info, const GenICam::gcstring_vector& options) {
    return InternalCreateDevice(info, options, true);
}

IKovraDevice* CTlFactory::CreateDevice(const CDeviceInfo& info) { return InternalCreateDevice(info, {}, false); }
IKovraDevice* CTlFactory::CreateFirstDevice(const CDeviceInfo& info) { return InternalCreateDevice(info, {}, true); }

IKovraDevice* CTlFactory::InternalCreateDevice(const CDeviceInfo& info, const GenICam::gcstring_vector& options,
                                               bool firstOnly) try {
    if (info.IsDeviceClassAvailable()) {
        // With a known class, the layer itself searches for the device and applies firstOnly.
        return UseLayer(RequireLayer(*this, info.GetDeviceClass()), "creating a device", [&](ITransportLayer& layer) {
            return firstOnly ? layer.CreateFirstDevice(info, options) : layer.CreateDevice(info, options);
        });
    }
    // FindDevice() has already dealt with firstOnly, so the layer is asked for exactly the device
    // found.
    const CDeviceInfo found = FindDevice(info, firstOnly);
    return UseLayer(RequireLayer(*this, found.GetDeviceClass()), "creating a device",
                    [&](ITransportLayer& layer) { return layer.CreateDevice(found, {}); });
} catch (...) {
    RethrowAsGenICamException();
}

void CTlFactory::DestroyDevice(IKovraDevice* device) try {
    checkInitialized();
    // Null is ignored. The layer is looked up again by the device's class; the implicit reference
    // left by UseLayer() at creation keeps it alive until then.
    if (ITransportLayer* layer = device != nullptr ? CreateTl(device->GetDeviceInfo().GetDeviceClass()) : nullptr) {
        UseLayer(*layer, "destroying a device", [&](ITransportLayer& used) { used.DestroyDevice(device); });
    }
} catch (...) {
    RethrowAsGenICamException();
}

bool CTlFactory::IsDeviceAccessible(const CDeviceInfo& info, AccessModeSet modes, EDeviceAccessiblityInfo* reason) try {
    // A description without a class must match exactly one device, otherwise FindDevice() throws
    // instead of the result being false.
    const CDeviceInfo device = info.IsDeviceClassAvailable() ? info : FindDevice(info, false);
    return UseLayer(RequireLayer(*this, device.GetDeviceClass()), "testing whether a device is accessible",
                    [&](ITransportLayer& layer) { return layer.IsDeviceAccessible(device, modes, reason); });
} catch (...) {
    RethrowAsGenICamException();
}

}  // namespace Kovra
