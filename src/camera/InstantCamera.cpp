/*
 * Puts the public camera interface in front of CInstantCameraImpl, which does the work and takes
 * the locks. Most methods only forward to m_impl. The rest turn public enums into flags, assemble
 * result objects, or derive from a handler the counter address that identifies it. Registration
 * runs from the public method through its Internal counterpart, which takes that address as a
 * separate argument, to the impl. The impl exists from the start of construction until after
 * ShutDown, so the methods use m_impl without checking it.
 */
#include <kovra/InstantCamera.h>

#include "camera/InstantCameraImpl.h"

namespace Kovra {

// The impl receives a reference to a camera that is still being constructed.
CInstantCamera::CInstantCamera() : m_impl(std::make_unique<CInstantCameraImpl>(*this)) {
    CConfigurationEventHandler* const configuration = m_impl->GetDefaultConfiguration();
    // The handler comes from the impl and not from a client, hence Cleanup_None.
    InternalRegisterConfiguration(configuration, RegistrationMode_Append, Cleanup_None, CounterOf(configuration));
    // The camera's own node map is available without a device, so this works before anything is
    // attached.
    _Initialize(&m_impl->GetInstantCameraNodeMap());
}

// Once the delegated constructor has finished, the object counts as constructed: if Attach throws,
// the destructor runs and shuts the impl down. The default configuration is registered by then, so
// it can hear of the attachment.
CInstantCamera::CInstantCamera(IKovraDevice* device, ECleanup cleanup) : CInstantCamera() {
    m_impl->Attach(device, cleanup);
}

// ShutDown joins the grab loop and device removal threads, which use the camera, so it has to
// finish before m_impl is freed.
CInstantCamera::~CInstantCamera() { m_impl->ShutDown(); }

// The device.

void CInstantCamera::Attach(IKovraDevice* device, ECleanup cleanup) { m_impl->Attach(device, cleanup); }
bool CInstantCamera::IsKovraDeviceAttached() const { return m_impl->IsKovraDeviceAttached(); }
bool CInstantCamera::IsCameraDeviceRemoved() const { return m_impl->IsCameraDeviceRemoved(); }
bool CInstantCamera::HasOwnership() const { return m_impl->HasOwnership(); }
void CInstantCamera::DestroyDevice() { m_impl->DestroyDevice(); }
// Null if there was no device, or if a handler let go of it during the detaching. Otherwise the
// camera no longer holds the device, and the caller has to see to it.
IKovraDevice* CInstantCamera::DetachDevice() { return m_impl->DetachDevice(); }
void CInstantCamera::Open() { m_impl->Open(); }
bool CInstantCamera::IsOpen() const { return m_impl->IsOpen(); }
void CInstantCamera::Close() { m_impl->Close(); }

// Grabbing.

void CInstantCamera::StartGrabbing(size_t maxImages, EGrabStrategy strategy, EGrabLoop loop) {
    // A maxImages of 0 ends in an OutOfRangeException here. The loop choice shrinks to a flag:
    // GrabLoop_Camera starts a retrieving thread, and any other value leaves retrieval to the
    // caller.
    m_impl->StartGrabbing(maxImages, strategy, loop == GrabLoop_Camera, /*allowMaxImagesZero=*/false);
}

void CInstantCamera::StartGrabbing(EGrabStrategy strategy, EGrabLoop loop) {
    // The 0 stands for no count given, and passes the impl's check only because allowMaxImagesZero
    // is true.
    m_impl->StartGrabbing(0, strategy, loop == GrabLoop_Camera, /*allowMaxImagesZero=*/true);
}

bool CInstantCamera::RetrieveResult(unsigned int timeoutMs, CGrabResultPtr& grabResult, ETimeoutHandling handling) {
    // The impl releases grabResult before it waits, so what it held is gone even when this returns
    // false.
    return m_impl->RetrieveResult(timeoutMs, grabResult, handling);
}

bool CInstantCamera::GrabOne(unsigned int timeoutMs, CGrabResultPtr& grabResult, ETimeoutHandling handling) {
    // Returns whether the image was grabbed successfully, not whether a result came. After false,
    // an empty grabResult means that none arrived, while a valid one describes a failed grab.
    return m_impl->GrabOne(timeoutMs, grabResult, handling);
}

bool CInstantCamera::WaitForFrameTriggerReady(unsigned int timeoutMs, ETimeoutHandling handling) {
    return m_impl->WaitForFrameTriggerReady(timeoutMs, handling);
}

// Does nothing when no grab runs, so callers need not ask IsGrabbing first.
void CInstantCamera::StopGrabbing() { m_impl->StopGrabbing(); }
bool CInstantCamera::IsGrabbing() const { return m_impl->IsGrabbing(); }
size_t CInstantCamera::GetQueuedBufferCount() { return m_impl->GetQueuedBufferCount(); }
const WaitObject& CInstantCamera::GetGrabResultWaitObject() { return m_impl->GetGrabResultWaitObject(); }
const WaitObject& CInstantCamera::GetGrabStopWaitObject() { return m_impl->GetGrabStopWaitObject(); }
// Throws if the device is not open. An open device without an event grabber yields an object that
// is never signalled, so it can still go into a wait set.
const WaitObject& CInstantCamera::GetCameraEventWaitObject() { return m_impl->GetCameraEventWaitObject(); }
bool CInstantCamera::CanWaitForFrameTriggerReady() const { return m_impl->CanWaitForFrameTriggerReady(); }
void CInstantCamera::ExecuteSoftwareTrigger() { m_impl->ExecuteSoftwareTrigger(); }

// Result objects.

CGrabResultData* CInstantCamera::CreateDeviceSpecificGrabResultData() { return new CGrabResultData; }

// Returns null if the chunk parser or the result object cannot be had. The caller owns what it
// gets.
CGrabResultData* CInstantCamera::CreateGrabResultData() {
    std::shared_ptr<ISelfReliantChunkParser> parser;
    if (CChunkParsingEngine& chunks = m_impl->GetChunkEngine(); chunks.HasParserPerResult()) {
        parser = chunks.CreateResultChunkParser();
        // Checked before the result is created, so there is nothing to clean up on this way out.
        if (!parser) {
            return nullptr;
        }
    }
    // Held by an owner until the release below, so that an exception from the set-up does not leak
    // the result.
    CGrabResultDataFactory::Owner result(CreateDeviceSpecificGrabResultData());
    if (result) {
        // The parser is attached before Initialize runs. It is null when the engine does not use
        // one parser per result.
        result->GetGrabResultDataImpl().AttachChunkParserToResult(std::move(parser));
        result->Initialize();
    }
    return result.release();
}

// Handlers.

const int32_t* CInstantCamera::CounterOf(const CRegistrationCounter* handler) {
    // The address is the key, not the count behind it, so a copy of a handler is a different
    // handler. Null is tested first because a member of a null handler must not be accessed.
    return handler != nullptr ? &handler->m_registrationCount : nullptr;
}

void CInstantCamera::RegisterConfiguration(CConfigurationEventHandler* handler, ERegistrationMode mode,
                                           ECleanup cleanup) {
    InternalRegisterConfiguration(handler, mode, cleanup, CounterOf(handler));
}

bool CInstantCamera::DeregisterConfiguration(CConfigurationEventHandler* handler) {
    // Only the counter goes on: the registration is found by its address, without the handler
    // itself.
    return InternalDeregisterConfiguration(CounterOf(handler));
}

void CInstantCamera::RegisterImageEventHandler(CImageEventHandler* handler, ERegistrationMode mode, ECleanup cleanup) {
    InternalRegisterImageEventHandler(handler, mode, cleanup, CounterOf(handler));
}

bool CInstantCamera::DeregisterImageEventHandler(CImageEventHandler* handler) {
    return InternalDeregisterImageEventHandler(CounterOf(handler));
}

void CInstantCamera::RegisterCameraEventHandler(CCameraEventHandler* handler, const gcstring& nodeName,
                                                intptr_t userProvidedId, ERegistrationMode mode, ECleanup cleanup,
                                                ECameraEventAvailability availability) {
    InternalRegisterCameraEventHandler(handler, nodeName, userProvidedId, mode, cleanup, availability,
                                       CounterOf(handler));
}

bool CInstantCamera::DeregisterCameraEventHandler(CCameraEventHandler* handler, const gcstring& nodeName) {
    // The node name is part of the lookup, because the same counter may stand for registrations on
    // several nodes.
    return InternalDeregisterCameraEventHandler(CounterOf(handler), nodeName);
}

void CInstantCamera::InternalRegisterConfiguration(CConfigurationEventHandler* handler, ERegistrationMode mode,
                                                   ECleanup cleanup, const int32_t* counter) {
    m_impl->RegisterConfiguration(handler, mode, cleanup, counter);
}

void CInstantCamera::InternalRegisterImageEventHandler(CImageEventHandler* handler, ERegistrationMode mode,
                                                       ECleanup cleanup, const int32_t* counter) {
    // The impl takes the camera lock for configurations but not for image handlers, which go
    // straight to their own handler set.
    m_impl->RegisterImageEventHandler(handler, mode, cleanup, counter);
}

void CInstantCamera::InternalRegisterCameraEventHandler(CCameraEventHandler* handler, const gcstring& nodeName,
                                                        intptr_t userProvidedId, ERegistrationMode mode,
                                                        ECleanup cleanup, ECameraEventAvailability availability,
                                                        const int32_t* counter) {
    // The braces fill the event's metadata by position: node name, user id, then whether the node
    // is required. CameraEventAvailability_Required becomes true, any other value false.
    m_impl->RegisterCameraEventHandler(
        handler, {nodeName, userProvidedId, availability == CameraEventAvailability_Required}, mode, cleanup, counter);
}

bool CInstantCamera::InternalDeregisterConfiguration(const int32_t* counter) {
    return m_impl->DeregisterConfiguration(counter);
}

bool CInstantCamera::InternalDeregisterImageEventHandler(const int32_t* counter) {
    return m_impl->DeregisterImageEventHandler(counter);
}

bool CInstantCamera::InternalDeregisterCameraEventHandler(const int32_t* counter, const gcstring& nodeName) {
    return m_impl->DeregisterCameraEventHandler(counter, nodeName);
}

// Registrations are refused while this runs, and the flags are then put back, so a camera that is
// not being destroyed accepts handlers again.
void CInstantCamera::InternalShutdownEventHandlers() { m_impl->ShutdownEventHandlers(); }

// Queries.

void CInstantCamera::SetCameraContext(intptr_t context) { m_impl->SetCameraContext(context); }
intptr_t CInstantCamera::GetCameraContext() const { return m_impl->GetCameraContext(); }
// With a device attached, the reference is to the device's own information, so it must not be kept
// beyond the device. Without one, it is to an empty description.
const CDeviceInfo& CInstantCamera::GetDeviceInfo() const { return m_impl->GetDeviceInfo(); }
GenApi::INodeMap& CInstantCamera::GetNodeMap() { return m_impl->GetNodeMap(); }
GenApi::INodeMap& CInstantCamera::GetTLNodeMap() { return m_impl->GetTLNodeMap(); }
// Throws if the device is closed. An open device that has no stream grabber, or whose grabber has
// no node map, answers with the empty map.
GenApi::INodeMap& CInstantCamera::GetStreamGrabberNodeMap() { return m_impl->GetStreamGrabberNodeMap(); }
GenApi::INodeMap& CInstantCamera::GetEventGrabberNodeMap() { return m_impl->GetEventGrabberNodeMap(); }
GenApi::INodeMap& CInstantCamera::GetInstantCameraNodeMap() { return m_impl->GetInstantCameraNodeMap(); }
GenApi::INodeMap& CInstantCamera::GetEmptyNodeMap() { return m_impl->GetEmptyNodeMap(); }
GenApi::CLock& CInstantCamera::GetLock() { return m_impl->GetNodeMapLock(); }
// Never null: a missing device is dealt with by the impl's check, not by the returned pointer.
IKovraDevice* CInstantCamera::GetDevice() { return &m_impl->GetDevice(); }
VersionInfo CInstantCamera::GetSfncVersion() { return m_impl->GetSfncVersion(); }
IInstantCameraExtensions& CInstantCamera::GetExtensionInterface() { return *m_impl; }

void CInstantCamera::SetBufferFactory(IBufferFactory* factory, ECleanup cleanup) {
    m_impl->SetBufferFactory(factory, cleanup);
}

// Once the class is known, the impl answers from an atomic without taking the camera lock.
bool CInstantCamera::IsGigE() const { return m_impl->GetDeviceClass() == CInstantCameraImpl::DeviceClass::GigE; }
bool CInstantCamera::IsUsb() const { return m_impl->GetDeviceClass() == CInstantCameraImpl::DeviceClass::Usb; }

bool CInstantCamera::IsCameraLink() const {
    return m_impl->GetDeviceClass() == CInstantCameraImpl::DeviceClass::CameraLink;
}

// No class of its own: the device must be of class GenTl and its transport layer type must read
// "CXP", so any other GenTl device gives false.
bool CInstantCamera::IsCxp() const { return m_impl->IsCxp(); }

}  // namespace Kovra
