#pragma once

#include <cstdint>
#include <memory>

#include <genicam/Exception.h>
#include <genicam/Export.h>
#include <kovra/DeviceAccessMode.h>
#include <kovra/DeviceInfo.h>

namespace GenApi {
class INodeMap;
}

namespace Kovra {

class IEventAdapter;
class IEventGrabber;
class IKovraDevice;
class ISelfReliantChunkParser;
class IStreamGrabber;

/// What a device calls when it has been unplugged.
class KOVRA_API Base_Callback1Body {
public:
    virtual ~Base_Callback1Body() = default;
    virtual void Invoke(IKovraDevice* device) const = 0;
    virtual std::unique_ptr<Base_Callback1Body> Clone() const = 0;
};

/// Calls a member function of an object that it does not own.
template <class Client, class Member>
class Member_CallbackBody final : public Base_Callback1Body {
public:
    Member_CallbackBody(Client& client, Member member) : m_client(&client), m_member(member) {}

    void Invoke(IKovraDevice* device) const override { (m_client->*m_member)(device); }
    std::unique_ptr<Base_Callback1Body> Clone() const override { return std::make_unique<Member_CallbackBody>(*this); }

private:
    Client* m_client;
    Member m_member;
};

/// Stands for a registered removal callback; 0 stands for none.
using RemovalCallbackHandle = uintptr_t;

/// A camera as its transport layer presents it, from IDeviceFactory::CreateDevice() to DestroyDevice().
///
/// A camera object calls Open(), RegisterRemovalCallback() and CreateEventAdapter(), grabs any number of times, and
/// then calls DestroyEventAdapter(), DeregisterRemovalCallback() and Close(). It may do so from changing threads, and
/// uses the node maps and the grabbers from others at the same time. The device owns its description, node maps and
/// grabbers, and hands out the same ones every time.
class KOVRA_API IKovraDevice {
public:
    /// Throws when the device cannot be had in these modes.
    virtual void Open(AccessModeSet modes) = 0;

    /// Is also called on a device that has been unplugged.
    virtual void Close() = 0;

    virtual bool IsOpen() const = 0;

    /// The modes in which the device is open.
    virtual AccessModeSet GetAccessMode() const = 0;

    virtual const CDeviceInfo& GetDeviceInfo() const = 0;

    virtual void Reserved1() {}  ///< Never called.

    /// Null when the device has no such grabber. The stream grabber is asked of a closed device too.
    virtual IStreamGrabber* GetStreamGrabber(uint32_t index) = 0;
    virtual IEventGrabber* GetEventGrabber() = 0;

    /// The features of the camera, and those of its transport; null where there are none. Both are asked of a closed
    /// device too, and their nodes are kept across Close() and Open(), so they must live as long as the device.
    virtual GenApi::INodeMap* GetNodeMap() = 0;
    virtual GenApi::INodeMap* GetTLNodeMap() = 0;

    virtual void Reserved2() {}  ///< Never called.
    virtual void Reserved3() {}  ///< Never called.

    /// The adapter is the caller's until it hands it back. Asked of a device that has an "EventSelector" feature only.
    virtual IEventAdapter* CreateEventAdapter() = 0;
    virtual void DestroyEventAdapter(IEventAdapter* adapter) = 0;

    /// A parser with a chunk node map of its own, or null. The caller ends it with its Destroy(), on any thread. A grab
    /// result keeps its parser, so a parser must be able to outlive the device.
    virtual ISelfReliantChunkParser* CreateChunkParser() = 0;

    virtual void Reserved4() {}  ///< Never called.

    /// The device keeps a clone of \p callback and invokes it, on any thread, when it is unplugged. Returns 0 when it
    /// cannot report that.
    virtual RemovalCallbackHandle RegisterRemovalCallback(const Base_Callback1Body& callback) = 0;

    /// Returns false for an unknown handle. Once this has returned, the device must neither be running the callback nor
    /// start it, because the caller may destroy what it refers to.
    virtual bool DeregisterRemovalCallback(RemovalCallbackHandle handle) = 0;

protected:
    virtual ~IKovraDevice() = default;
};

/// A further public base of the devices that can parse chunk data.
class KOVRA_API IKovraDevicePrivate {
public:
    virtual void Reserved1() {}  ///< Never called.
    virtual void Reserved2() {}  ///< Never called.

    /// Whether the device has the description that IKovraDevice::CreateChunkParser() needs.
    virtual bool IsChunkNodeMapDescriptionAvailable() const = 0;

protected:
    virtual ~IKovraDevicePrivate() = default;
};

/// Has \p device call `(client.*member)(device)`, on any thread, when it is unplugged. \p client must live until the
/// callback is deregistered. Returns 0 when the device refuses.
/// \throws RuntimeException when \p device is null.
template <class Client, class Member>
RemovalCallbackHandle RegisterRemovalCallback(IKovraDevice* device, Client& client, Member member) {
    if (device == nullptr) {
        GENICAM_THROW(RuntimeException, "Failed to register removal callback, invalid device object.");
    }
    return device->RegisterRemovalCallback(Member_CallbackBody<Client, Member>(client, member));
}

}  // namespace Kovra
