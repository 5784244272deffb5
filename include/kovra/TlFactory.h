#pragma once

#include <memory>

#include <genicam/Export.h>
#include <genicam/Mutex.h>
#include <kovra/DeviceFactory.h>
#include <kovra/TlInfo.h>
#include <kovra/TransportLayer.h>

namespace Kovra {

class FirstFailure;
class ImplicitTlRefs;
class TlMap;

/// The way to all cameras: it loads the transport-layer plug-ins and passes each request to the layer of the device's
/// class. A layer that has served a request lives until the last KovraTerminate().
///
/// Any thread may use the factory while the library is started, and slow requests do not hold each other up. While the
/// library is stopped, every operation throws LogicalErrorException.
///
/// Only GenICam exceptions leave the factory: an exception of another type that a plug-in throws arrives as a
/// RuntimeException with its text, or BadAllocException for std::bad_alloc.
///
/// A plug-in that the factory calls under its lock (to load or unload it, to list its layers, to make, describe,
/// reference, release or destroy a layer, or to set its property) gets LogicalErrorException from most calls back into
/// the factory; and a KovraTerminate() from inside any call of the factory to a plug-in does not stop the library. Only
/// the calling thread is refused: another thread that uses the factory waits for a call under the lock to end, so such
/// a call must not wait for a thread of the plug-in's own that uses the factory.
class KOVRA_API CTlFactory : public IDeviceFactory {
public:
    /// \throws RuntimeException unless the library is started.
    static CTlFactory& GetInstance();

    CTlFactory(const CTlFactory&) = delete;
    CTlFactory& operator=(const CTlFactory&) = delete;

    /// Replaces the content of \p list by the layers that the plug-ins offer, ordered by device class, and returns
    /// their number. The plug-in folder is searched only as long as no plug-in is loaded. When a plug-in's
    /// exception comes out of this call, \p list holds the layers of all the others.
    int EnumerateTls(TlInfoList& list);

    /// A reference to the layer, which all callers share, or null when no plug-in can make it. Each reference is given
    /// back with ReleaseTl().
    ITransportLayer* CreateTl(const CTlInfo& info);
    ITransportLayer* CreateTl(const String_t& deviceClass);

    /// Destroys the layer when this was its last reference. Null is ignored.
    void ReleaseTl(const ITransportLayer* layer);

    /// Asks the layers in the order of EnumerateTls(), and returns the size of \p list. A layer that throws while it
    /// enumerates is logged and passed over. The exception of a plug-in that fails to list or to make its layers does
    /// come out of this call, but only when \p list holds the devices of all the others.
    int EnumerateDevices(DeviceInfoList& list, const DeviceInfoList& filter, bool addToList = false) override;
    int EnumerateDevices(DeviceInfoList& list, bool addToList = false) override;

    /// Returns null when no device has that name, unless a layer failed to enumerate: its exception comes out instead.
    /// \deprecated Pass a CDeviceInfo instead.
    IKovraDevice* CreateDevice(const String_t& fullName) override;

    /// A description with a device class goes straight to that layer. One without is first looked for on all layers,
    /// which throws when EnumerateDevices() does, and \p options are then not passed on.
    /// \throws RuntimeException when there is no layer for the class, or no matching device, or (except for
    /// CreateFirstDevice()) more than one. When no layer has a matching device but one failed to enumerate with a
    /// GenICam or a standard exception, that exception comes out instead, as it would with the class.
    IKovraDevice* CreateDevice(const CDeviceInfo& info, const GenICam::gcstring_vector& options) override;
    IKovraDevice* CreateDevice(const CDeviceInfo& info) override;
    IKovraDevice* CreateFirstDevice(const CDeviceInfo& info, const GenICam::gcstring_vector& options) override;
    IKovraDevice* CreateFirstDevice(const CDeviceInfo& info = CDeviceInfo()) override;

    /// Null is ignored, and so is a device of a class that no plug-in offers.
    void DestroyDevice(IKovraDevice* device) override;

    /// Finds the device, and throws, as CreateDevice() does.
    bool IsDeviceAccessible(const CDeviceInfo& info, AccessModeSet modes, EDeviceAccessiblityInfo* reason) override;

protected:
    virtual IKovraDevice* InternalCreateDevice(const CDeviceInfo& info, const GenICam::gcstring_vector& options,
                                               bool firstOnly);
    void InternalEnumerateTls(TlInfoList& list) KOVRA_REQUIRES(m_lock);

private:
    friend class TlFactoryLifetime;

    CTlFactory();
    virtual ~CTlFactory();

    void Start();
    void Terminate();
    void LoadLibrariesIfNone() KOVRA_REQUIRES(m_lock);
    void checkInitialized() const;

    template <class Operation>
    auto UseLayer(ITransportLayer& layer, const char* doing, Operation operation);

    /// EnumerateDevices(), which also keeps in \p layerFailure the first exception of a layer that failed to enumerate.
    void EnumerateKeepingFailure(DeviceInfoList& list, const DeviceInfoList& filter, FirstFailure& layerFailure);

    /// The whole description, with its device class, of the device that has the properties of \p wanted.
    CDeviceInfo FindDevice(const CDeviceInfo& wanted, bool firstOnly);

    // Null while the library is stopped. m_lock guards the loaded plug-ins and the layers' reference counts too.
    std::unique_ptr<TlMap> m_map KOVRA_GUARDED_BY(m_lock) KOVRA_PT_GUARDED_BY(m_lock);
    std::unique_ptr<ImplicitTlRefs> m_implicitRefs KOVRA_GUARDED_BY(m_lock) KOVRA_PT_GUARDED_BY(m_lock);

    // Recursive, because the factory calls itself under it, and a plug-in that it calls under it may create or release
    // another layer.
    mutable GenApi::RecursiveMutex m_lock;
};

}  // namespace Kovra
