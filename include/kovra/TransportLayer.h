#pragma once

/// \file
/// What a transport-layer plug-in implements. A plug-in is a shared library named Kovra*_v12_TL.dll in the folder that
/// KOVRA_TL_PATH names, or else beside this library, with the three exports at the end of this file. It stays loaded
/// from the first enumeration to the last KovraTerminate(), and must have ended its threads when its last layer is
/// destroyed.

#include <cstddef>
#include <cstdint>

#include <genicam/Export.h>
#include <kovra/DeviceFactory.h>
#include <kovra/TlInfo.h>

namespace Kovra {

/// The devices of one device class. The description of each must carry that class, because the factory finds the layer
/// by it. The device operations are called without any lock of the library, from several threads at once.
class KOVRA_API ITransportLayer : public IDeviceFactory {
public:
    /// The description that the layer was created from. Called under the factory's lock.
    virtual CTlInfo GetTlInfo() const = 0;

protected:
    virtual ~ITransportLayer() = default;
};

/// Sent to a new layer, with a single byte of value 1, unless KOVRA_DEVICE_FILTER names device classes and the layer's
/// own is not among them.
inline constexpr int kTlPropertyPassesDeviceFilter = 0x32F1A5;

/// The side of a transport layer that only the factory uses, always under its lock. Every layer must also derive
/// publicly from this; one that does not is refused.
class KOVRA_API ITransportLayerPrivate {
public:
    /// A new layer has no reference. Release() returns how many are left, and does not destroy the layer: at 0 the
    /// factory hands it to the plug-in's Destroy().
    virtual void AddRef() = 0;
    virtual uint32_t Release() = 0;

    virtual void Reserved1() {}  ///< Never called.
    virtual void Reserved2() {}  ///< Never called.
    virtual void Reserved3() {}  ///< Never called.

    /// \p data is valid during the call only. A layer ignores identifiers that it does not know.
    virtual void SetProperty(int id, const void* data, size_t size) = 0;

protected:
    virtual ~ITransportLayerPrivate() = default;
};

/// The filter that KOVRA_DEVICE_FILTER held when the library was started, or null when there is none. Applying it is up
/// to each transport layer. It lives until the last KovraTerminate(), and must not be changed.
KOVRA_API DeviceInfoList* GetGlobalDeviceFilterInstance();

}  // namespace Kovra

// The exports of a plug-in. All three are called under the factory's lock. Create() may create and release layers of
// other names through the factory, and Destroy() may list and release them; nothing else that the factory calls under
// its lock may call it. The factory throws LogicalErrorException for any other call: it would come round to the
// plug-in again, or make layers work under the lock.
extern "C" {

/// Appends one description for each layer that the plug-in offers, the same at every call, each with a device class
/// and a unique full name. \p addToList is always true.
KOVRA_API void GetTLInfoList(Kovra::TlInfoList& list, bool addToList);

/// Makes the layer for one of these descriptions, or returns null.
KOVRA_API Kovra::ITransportLayer* Create(const Kovra::CTlInfo& info);

/// Destroys a layer that Create() has made. At the last KovraTerminate() it may still have references and devices.
KOVRA_API void Destroy(Kovra::ITransportLayer* layer);
}
