#pragma once

#include <genicam/Export.h>
#include <kovra/DeviceFactory.h>
#include <kovra/InterfaceInfo.h>

namespace GenApi {
class INodeMap;
}

namespace Kovra {

/// One way by which a transport layer reaches devices, such as a network adapter or a frame grabber.
class KOVRA_API IInterface : public IDeviceFactory {
public:
    virtual void Open() = 0;
    virtual void Close() = 0;
    virtual bool IsOpen() const = 0;
    virtual const CInterfaceInfo& GetInterfaceInfo() const = 0;

    /// The features of an open interface, which owns them; null when it has none.
    virtual GenApi::INodeMap* GetNodeMap() = 0;

    virtual ~IInterface() = default;
};

/// The side of an interface that only its plug-in uses.
class KOVRA_API IInterfacePrivate {
public:
    /// Destroys an interface that was made with new.
    virtual void Delete() = 0;

protected:
    ~IInterfacePrivate() = default;
};

/// A base for the interfaces of a plug-in, which filters and sorts their devices. It exists for IInterface alone.
template <class Interface>
class KOVRA_API CInterfaceBase : public Interface {
public:
    /// Sorts the devices that it appends, leaves earlier entries where they are, and returns how many it found.
    int EnumerateDevices(DeviceInfoList& list, const DeviceInfoList& filter, bool addToList = false) override;
    int EnumerateDevices(DeviceInfoList& list, bool addToList = false) override;

    void Open() override;
    void Close() override;
    bool IsOpen() const override;
    const CInterfaceInfo& GetInterfaceInfo() const override;
    GenApi::INodeMap* GetNodeMap() override;

protected:
    /// The public operations of the same names call these.
    virtual void InternalOpen() = 0;
    virtual void InternalClose() = 0;
    virtual bool InternalIsOpen() const = 0;
    virtual const CInterfaceInfo& InternalGetInterfaceInfo() const = 0;
    virtual GenApi::INodeMap* InternalGetNodeMap() = 0;

    /// Appends all devices, in any order, and returns their number.
    virtual int InternalEnumerateDevices(DeviceInfoList& list) = 0;

private:
    static int InternalApplyFilter(const DeviceInfoList& devices, const DeviceInfoList& filter, DeviceInfoList& list);
};

extern template class CInterfaceBase<IInterface>;

}  // namespace Kovra
