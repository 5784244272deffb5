#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include <genicam/Export.h>
#include <genicam/Lock.h>
#include <genicam/NodeMap.h>
#include <kovra/BufferFactory.h>
#include <kovra/Device.h>
#include <kovra/EventHandlers.h>
#include <kovra/GrabResultPtr.h>
#include <kovra/InstantCameraExtensions.h>
#include <kovra/SfncVersion.h>
#include <kovra/WaitObject.h>
#include <kovra/parametersets/InstantCameraParams.h>

namespace Kovra {

/// Which images RetrieveResult hands out when they arrive faster than they are retrieved.
enum EGrabStrategy : int32_t {
    GrabStrategy_OneByOne = 0,      ///< All of them, in order. The device has no buffer once all are waiting or held.
    GrabStrategy_NewestOnly = 1,    ///< The newest; older ones are counted as skipped.
    GrabStrategy_NewestImages = 2,  ///< The newest OutputQueueSize; older ones are counted as skipped.
    GrabStrategy_UpcomingImage = 3  ///< The first that is taken after the call. Not for USB devices.
};

/// Who calls RetrieveResult.
enum EGrabLoop : int32_t {
    GrabLoop_Camera = 0,  ///< A thread of the camera's, which passes the results to the image handlers.
    GrabLoop_Caller = 1   ///< The client.
};

/// How an operation reports that its time has run out.
enum ETimeoutHandling : int32_t {
    TimeoutHandling_ReturnFalse = 0,
    TimeoutHandling_Throw = 1  ///< By a TimeoutException.
};

/// Drives one device: opens it, provides buffers, grabs, and tells the registered handlers.
///
/// Any thread may call any operation; the camera lock serialises them. The members inherited from the parameter set
/// (MaxNumBuffer and so on) are the camera object's own settings; the device's features are in GetNodeMap().
///
/// An operation that needs a device throws RuntimeException when none is attached or it has been unplugged. Destroy
/// cameras and results before the last KovraTerminate.
class KOVRA_API CInstantCamera : public Dravek_InstantCameraParams::CInstantCameraParams_Params {
public:
    /// A camera without a device.
    CInstantCamera();
    /// A camera with \p device attached; see Attach.
    explicit CInstantCamera(IKovraDevice* device, ECleanup cleanup = Cleanup_Destroy);
    CInstantCamera(const CInstantCamera&) = delete;
    CInstantCamera& operator=(const CInstantCamera&) = delete;

    /// Stops grabbing, lets go of the device, waits for the camera's threads and deregisters all handlers; so no
    /// handler may destroy its camera. A derived class that uses GrabLoop_Camera ends the loop in its own destructor,
    /// with StopGrabbing and IInstantCameraExtensions::JoinGrabLoopThread.
    virtual ~CInstantCamera();

    /// Destroys the present device if it is owned, else detaches it; then attaches \p device, which may be null, open
    /// or the present one. If an open device cannot be set up, the camera is left without it and it stays the caller's.
    /// A camera that is being destroyed refuses \p device, and destroys it if it was handed over with Cleanup_Destroy.
    /// A device that an OnAttach handler attaches goes again as the present one did, with its own events.
    virtual void Attach(IKovraDevice* device, ECleanup cleanup = Cleanup_Destroy);
    virtual bool IsKovraDeviceAttached() const;
    /// Whether the open device was reported unplugged. Holds the camera lock for a millisecond before it says no.
    virtual bool IsCameraDeviceRemoved() const;
    /// Whether a device is attached with Cleanup_Destroy.
    virtual bool HasOwnership() const;
    /// Closes the device and has the factory destroy it, owned or not. Failures are logged, not thrown. If an OnDestroy
    /// handler lets go of the device itself, nothing is destroyed and OnDestroyed is not told.
    virtual void DestroyDevice();
    /// Stops grabbing and hands the device, which stays open, to the caller. Null if there is none, and if an OnDetach
    /// handler has let go of it itself: the handler's own call has then handed it on.
    virtual IKovraDevice* DetachDevice();

    /// Opens the device unless it is open, and lets the configuration handlers set it up. On failure it stays closed.
    /// \throws RuntimeException if an OnOpen handler lets go of the device; this and StartGrabbing then leave alone
    /// any device that it attaches instead.
    virtual void Open();
    virtual bool IsOpen() const;
    /// Stops grabbing and closes the device. Failures are logged, not thrown.
    virtual void Close();

    /// Starts a grab that stops by itself once \p maxImages results have been handed out.
    /// \throws OutOfRangeException if \p maxImages is 0.
    virtual void StartGrabbing(size_t maxImages, EGrabStrategy strategy = GrabStrategy_OneByOne,
                               EGrabLoop loop = GrabLoop_Caller);
    /// Allocates the buffers and starts acquisition. A closed device is opened, and closed again when the grab stops.
    /// First waits for the previous grab loop thread, where IInstantCameraExtensions::JoinGrabLoopThread would.
    /// \throws RuntimeException if the camera is already grabbing, if the device has no stream grabber, or for
    /// GrabStrategy_UpcomingImage on a USB device.
    virtual void StartGrabbing(EGrabStrategy strategy = GrabStrategy_OneByOne, EGrabLoop loop = GrabLoop_Caller);

    /// Releases \p grabResult, then waits for the next image. The result keeps its buffer from the camera until its
    /// last copy is released. Image and camera-event handlers run on the calling thread. One thread at a time may wait.
    /// \return whether there is a result, successful or not; false at once when not grabbing, or when the grab stops.
    /// Also false if another thread shrinks the output queue just as an image was to be taken from it.
    /// \throws TimeoutException after \p timeoutMs, unless \p handling says to return false.
    /// \throws RuntimeException if another thread is waiting, and while the results held leave none to fill (see
    /// MaxNumGrabResults and StaticChunkNodeMapPoolSize); the image then waits for a later call.
    /// \throws GenericException if the grab has failed; it is stopped then.
    virtual bool RetrieveResult(unsigned int timeoutMs, CGrabResultPtr& grabResult,
                                ETimeoutHandling handling = TimeoutHandling_Throw);

    /// Ends the grab, if any, and wakes a thread in RetrieveResult. Images not yet retrieved are dropped; results that
    /// were handed out stay valid. An image handler on another thread may still be running when this returns.
    /// OnGrabStop is told once for each grab: a handler that calls this from OnGrabStop makes the grab end, but is not
    /// told again.
    virtual void StopGrabbing();
    virtual bool IsGrabbing() const;
    /// Starts a grab, retrieves one result and stops. \return whether an image was grabbed successfully.
    virtual bool GrabOne(unsigned int timeoutMs, CGrabResultPtr& grabResult,
                         ETimeoutHandling handling = TimeoutHandling_Throw);
    /// The number of buffers that the stream grabber holds, ready to be filled.
    virtual size_t GetQueuedBufferCount();

    /// Signalled while a result is ready to be retrieved. This and the next live as long as the camera.
    virtual const WaitObject& GetGrabResultWaitObject();
    /// Signalled while the camera is not grabbing.
    virtual const WaitObject& GetGrabStopWaitObject();
    /// Signalled while camera events wait to be processed. It belongs to the device, so copy it to keep it longer.
    /// \throws RuntimeException if the device is closed.
    virtual const WaitObject& GetCameraEventWaitObject();

    /// \name Handlers
    /// Handlers are told in the order of their registration. A deregistration removes the first registration of the
    /// handler, and answers whether there was one; once it has returned, the handler is not called again. A handler
    /// handed over with Cleanup_Destroy is destroyed only after its last call.
    ///
    /// Image handlers may be registered and deregistered on any thread and in any handler, the camera lock held or not.
    /// Ending a registration, by deregistering, replacing or destroying the camera, waits for the handler's calls on
    /// other threads, so that it may be deleted once that has returned; it is then told
    /// OnImageEventHandlerDeregistered. But a deregistration made inside a handler of any camera, or while its thread
    /// holds a camera lock (the client's too) or a node map's lock, does not wait, since such a call may be waiting for
    /// that lock: the handler may then still be finishing a call on another thread. Nor may the thread hold a lock of
    /// its own that the handler waits for. Camera-event handlers are deregistered without the camera lock, and
    /// registered with it only while the device is open. Configuration handlers change under the camera lock.
    /// \{
    virtual void RegisterConfiguration(CConfigurationEventHandler* handler, ERegistrationMode mode, ECleanup cleanup);
    virtual bool DeregisterConfiguration(CConfigurationEventHandler* handler);
    virtual void RegisterImageEventHandler(CImageEventHandler* handler, ERegistrationMode mode, ECleanup cleanup);
    virtual bool DeregisterImageEventHandler(CImageEventHandler* handler);
    /// Event messages reach the handler only if GrabCameraEvents was set when the device was opened.
    virtual void RegisterCameraEventHandler(CCameraEventHandler* handler, const gcstring& nodeName,
                                            intptr_t userProvidedId, ERegistrationMode mode, ECleanup cleanup,
                                            ECameraEventAvailability availability = CameraEventAvailability_Required);
    virtual bool DeregisterCameraEventHandler(CCameraEventHandler* handler, const gcstring& nodeName);
    /// \}

    /// Polls the device, holding the camera lock, until it would accept a frame trigger.
    /// \throws RuntimeException unless CanWaitForFrameTriggerReady.
    /// \throws TimeoutException after \p timeoutMs, unless \p handling says to return false.
    virtual bool WaitForFrameTriggerReady(unsigned int timeoutMs, ETimeoutHandling handling = TimeoutHandling_Throw);
    /// Whether the device can tell that it is ready for a trigger. Sets its "AcquisitionStatusSelector".
    virtual bool CanWaitForFrameTriggerReady() const;
    /// Executes "TriggerSoftware". \throws RuntimeException if not grabbing, or if that command is not available.
    virtual void ExecuteSoftwareTrigger();

    /// A value of the client's that every result carries from now on.
    virtual void SetCameraContext(intptr_t context);
    virtual intptr_t GetCameraContext() const;

    /// The device's description, valid as long as the device; an empty one when none is attached.
    virtual const CDeviceInfo& GetDeviceInfo() const;

    /// \name Node maps
    /// These belong to the device, except the camera's own. An empty map stands in for one that the device lacks.
    /// The grabbers' maps need an open device.
    /// \{
    virtual GenApi::INodeMap& GetNodeMap();
    virtual GenApi::INodeMap& GetTLNodeMap();
    virtual GenApi::INodeMap& GetStreamGrabberNodeMap();
    virtual GenApi::INodeMap& GetEventGrabberNodeMap();
    virtual GenApi::INodeMap& GetInstantCameraNodeMap();
    /// \}

    /// Takes the buffers of later grabs from \p factory; null returns to the heap.
    virtual void SetBufferFactory(IBufferFactory* factory, ECleanup cleanup = Cleanup_Destroy);

    /// \name The kind of device; all false when none is attached
    /// \{
    virtual bool IsGigE() const;
    virtual bool IsUsb() const;
    virtual bool IsCameraLink() const;
    virtual bool IsCxp() const;
    /// \}

    /// The version of the naming convention that the device's features follow; 0.0.0 if it states none.
    /// \throws RuntimeException if the version is there but cannot be read.
    VersionInfo GetSfncVersion();

    /// Lives as long as the camera.
    IInstantCameraExtensions& GetExtensionInterface();

protected:
    /// The attached device, never null.
    virtual IKovraDevice* GetDevice();
    /// Makes one of the result objects that the camera owns and reuses. Override it to hand out a derived class.
    virtual CGrabResultData* CreateDeviceSpecificGrabResultData();

    /// The lock of the camera's own node map, which is the camera lock unless an external one is set.
    GenApi::CLock& GetLock();
    /// A map without nodes that lives as long as the camera.
    GenApi::INodeMap& GetEmptyNodeMap();

    /// \name Registration under a counter of the derived camera's choice
    /// The camera counts the registrations in \p counter, atomically, and knows them by its address.
    /// \{
    void InternalRegisterConfiguration(CConfigurationEventHandler* handler, ERegistrationMode mode, ECleanup cleanup,
                                       const int32_t* counter);
    void InternalRegisterImageEventHandler(CImageEventHandler* handler, ERegistrationMode mode, ECleanup cleanup,
                                           const int32_t* counter);
    void InternalRegisterCameraEventHandler(CCameraEventHandler* handler, const gcstring& nodeName,
                                            intptr_t userProvidedId, ERegistrationMode mode, ECleanup cleanup,
                                            ECameraEventAvailability availability, const int32_t* counter);
    bool InternalDeregisterConfiguration(const int32_t* counter);
    bool InternalDeregisterImageEventHandler(const int32_t* counter);
    bool InternalDeregisterCameraEventHandler(const int32_t* counter, const gcstring& nodeName);
    /// \}

    /// Deregisters every handler, refusing new ones meanwhile. For the destructor of a derived camera whose handlers
    /// must hear of their end while it is still whole.
    void InternalShutdownEventHandlers();

private:
    class CInstantCameraImpl;

    static const int32_t* CounterOf(const CRegistrationCounter* handler);
    CGrabResultData* CreateGrabResultData();

    std::unique_ptr<CInstantCameraImpl> m_impl;
};

}  // namespace Kovra
