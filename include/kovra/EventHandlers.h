#pragma once

#include <cstddef>
#include <cstdint>

#include <genicam/Export.h>
#include <genicam/Node.h>
#include <kovra/Types.h>

namespace Kovra {

class CGrabResultPtr;
class CInstantCamera;

/// Who destroys an object that is handed to a camera: a device, a handler or a buffer factory.
enum ECleanup : int32_t {
    Cleanup_None = 0,    ///< The caller keeps it, and keeps it alive for as long as the camera uses it.
    Cleanup_Destroy = 1  ///< The camera destroys it when it lets go of it.
};

/// What becomes of the handlers that are already registered.
enum ERegistrationMode : int32_t {
    RegistrationMode_Append = 0,     ///< They stay, and are told before the new one.
    RegistrationMode_ReplaceAll = 1  ///< They are deregistered. With a null handler, that is all that happens.
};

/// Whether a device must have the node that a camera-event handler is registered for.
enum ECameraEventAvailability : int32_t {
    CameraEventAvailability_Required = 0,  ///< Without the node, registering or opening fails.
    CameraEventAvailability_Optional = 1   ///< Without the node, the handler is never called.
};

/// What the three kinds of handler share: the count of their registrations, whose address names them in the log.
class KOVRA_API CRegistrationCounter {
protected:
    CRegistrationCounter() = default;
    ~CRegistrationCounter() = default;

    /// A copy of a handler is not registered anywhere.
    CRegistrationCounter(const CRegistrationCounter&) {}
    CRegistrationCounter& operator=(const CRegistrationCounter&) { return *this; }

    /// Gives up the claim of one registration made with Cleanup_Destroy. Answers whether no camera needs the handler
    /// any more: true only once, however many such registrations end, and on whichever threads.
    bool ReleaseOwner();

private:
    friend class CInstantCamera;
    template <class Handler>
    friend class CRegisteredEventHandler;

    void AddOwner();

    // Only accessed atomically. An owner outlasts its registration while the handler is being told something.
    mutable int32_t m_registrationCount = 0;
    int32_t m_ownerCount = 0;
};

/// Hears of each step in the life of a camera's device, and of the start and end of grabbing.
///
/// Every operation runs with the camera lock held, on the thread that causes the step. An exception from OnOpen,
/// OnOpened, OnGrabStart, OnGrabStarted or OnConfigurationRegistered makes that step fail and reaches its caller; any
/// other is logged and dropped.
///
/// A handler may call the camera from any of these. Each step is told once, for the device that it happens to: a
/// handler that takes the announced step itself (Close from OnClose) is told its end once, and the operation that
/// announced it then does no more; one that lets go of the device ends what the camera was doing with it.
///
/// Every handler hears the events in the order in which they happen: an event that a handler causes from inside another
/// is told only after the handlers registered after it have heard that other one too, while the causing handler's call
/// is still running. An exception that such a handler throws to fail its step fails it when the causing call returns.
class KOVRA_API CConfigurationEventHandler : public CRegistrationCounter {
public:
    virtual void OnAttach(CInstantCamera& /*camera*/) {}
    virtual void OnAttached(CInstantCamera& /*camera*/) {}
    virtual void OnDetach(CInstantCamera& /*camera*/) {}
    virtual void OnDetached(CInstantCamera& /*camera*/) {}
    virtual void OnDestroy(CInstantCamera& /*camera*/) {}
    virtual void OnDestroyed(CInstantCamera& /*camera*/) {}
    virtual void OnOpen(CInstantCamera& /*camera*/) {}
    /// The place to set the device's features.
    virtual void OnOpened(CInstantCamera& /*camera*/) {}
    virtual void OnClose(CInstantCamera& /*camera*/) {}
    virtual void OnClosed(CInstantCamera& /*camera*/) {}
    virtual void OnGrabStart(CInstantCamera& /*camera*/) {}
    virtual void OnGrabStarted(CInstantCamera& /*camera*/) {}
    virtual void OnGrabStop(CInstantCamera& /*camera*/) {}
    virtual void OnGrabStopped(CInstantCamera& /*camera*/) {}
    /// The grab engine or the grab loop thread has failed. The grab is stopped next.
    virtual void OnGrabError(CInstantCamera& /*camera*/, const char* /*errorMessage*/) {}
    /// The device was unplugged. Runs on a thread of the camera's; it may destroy the device, but not the camera. Told
    /// once for each removal, before the removed device's OnDetach or OnDestroy (before OnDetached or OnDestroyed if it
    /// was reported meanwhile), and then on the thread that lets go of the device. Never told of a later device.
    virtual void OnCameraDeviceRemoved(CInstantCamera& /*camera*/) {}
    virtual void OnConfigurationRegistered(CInstantCamera& /*camera*/) {}
    virtual void OnConfigurationDeregistered(CInstantCamera& /*camera*/) {}
    /// Called when a registration made with Cleanup_Destroy has ended. Deletes the handler unless it is still
    /// registered.
    virtual void DestroyConfiguration();
    virtual ~CConfigurationEventHandler();
};

/// Receives the images that CInstantCamera::RetrieveResult hands out.
///
/// It runs on the retrieving thread, without the camera lock, and may stop the grab or deregister itself. An exception
/// reaches the caller of RetrieveResult; on the grab loop thread it ends the grab. A camera tells its image handlers
/// one image at a time, except that a retrieval inside a handler of any camera, or whose thread holds a camera lock
/// (the client's too) or a node map's lock, as GrabOne inside a configuration handler, does not wait for the call of a
/// grab before it, which may be waiting for that lock.
class KOVRA_API CImageEventHandler : public CRegistrationCounter {
public:
    /// Images were dropped from the output queue since the last one that was handed out. Comes before OnImageGrabbed.
    virtual void OnImagesSkipped(CInstantCamera& /*camera*/, size_t /*countOfSkippedImages*/) {}
    /// Also called for a grab that failed: see CGrabResultData::GrabSucceeded. Copy the pointer to keep the image.
    virtual void OnImageGrabbed(CInstantCamera& /*camera*/, const CGrabResultPtr& /*grabResult*/) {}
    virtual void OnImageEventHandlerRegistered(CInstantCamera& /*camera*/) {}
    virtual void OnImageEventHandlerDeregistered(CInstantCamera& /*camera*/) {}
    /// As CConfigurationEventHandler::DestroyConfiguration.
    virtual void DestroyImageEventHandler();
    virtual ~CImageEventHandler();
};

/// Hears of changes to one node of the device's node map, as a camera's event messages cause them.
///
/// It runs on the thread that changes the node. For an event message that is the retrieving thread, with the camera
/// lock held; the handler may then stop the grab, end the device's use in any way, or deregister itself.
/// That thread goes on until no message is pending, so a handler must keep up with the rate of the events.
/// When the node was changed by a write, the camera lock is not held and the handler must not call the camera.
/// An exception from OnCameraEvent is logged and dropped.
class KOVRA_API CCameraEventHandler : public CRegistrationCounter {
public:
    virtual void OnCameraEvent(CInstantCamera& /*camera*/, intptr_t /*userProvidedId*/, GenApi::INode* /*node*/) {}
    virtual void OnCameraEventHandlerRegistered(CInstantCamera& /*camera*/, const gcstring& /*nodeName*/,
                                                intptr_t /*userProvidedId*/) {}
    virtual void OnCameraEventHandlerDeregistered(CInstantCamera& /*camera*/, const gcstring& /*nodeName*/,
                                                  intptr_t /*userProvidedId*/) {}
    /// As CConfigurationEventHandler::DestroyConfiguration.
    virtual void DestroyCameraEventHandler();
    virtual ~CCameraEventHandler();
};

}  // namespace Kovra
