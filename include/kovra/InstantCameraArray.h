#pragma once

#include <cstddef>
#include <memory>

#include <genicam/Export.h>
#include <kovra/InstantCamera.h>

namespace Kovra {

/// Drives several cameras as one, and hands out their results in turn. At most 21 cameras can grab together.
///
/// The array owns its cameras; the client attaches a device to each through operator[]. A result's camera context is
/// the index of its camera. Several threads may retrieve at once, and another may stop the grab, but none may resize
/// the array while a retrieval runs.
class KOVRA_API CInstantCameraArray {
public:
    /// An array without cameras.
    CInstantCameraArray();
    /// An array of \p numberOfCameras plain CInstantCamera objects.
    explicit CInstantCameraArray(size_t numberOfCameras);
    CInstantCameraArray(const CInstantCameraArray&) = delete;
    CInstantCameraArray& operator=(const CInstantCameraArray&) = delete;
    /// A derived class that overrides DestroyInstantCamera calls Initialize(0) in its own destructor.
    virtual ~CInstantCameraArray();

    /// Stops grabbing, destroys the cameras and creates new ones without devices. On failure the array is empty.
    virtual void Initialize(size_t numberOfCameras);

    /// Whether there are cameras and each has a device.
    virtual bool IsKovraDeviceAttached() const;
    /// Whether any camera's device was unplugged.
    virtual bool IsCameraDeviceRemoved() const;
    /// Stops grabbing, then destroys each camera's device.
    virtual void DestroyDevice();
    /// Stops grabbing, then detaches each camera's device. The client must have kept the pointers to destroy them.
    virtual void DetachDevice();

    /// Opens all cameras or, on failure, none. \throws RuntimeException unless IsKovraDeviceAttached.
    virtual void Open();
    /// Whether there are cameras and each is open.
    virtual bool IsOpen() const;
    /// Stops grabbing, then closes each camera.
    virtual void Close();

    virtual size_t GetSize() const;
    /// \throws RuntimeException if there is no such camera.
    virtual CInstantCamera& operator[](size_t index);
    virtual const CInstantCamera& operator[](size_t index) const;

    /// Starts all cameras or, on failure, none. \throws RuntimeException unless IsKovraDeviceAttached, or if grabbing.
    virtual void StartGrabbing(EGrabStrategy strategy = GrabStrategy_OneByOne, EGrabLoop loop = GrabLoop_Caller);
    /// As CInstantCamera::RetrieveResult, for whichever camera has an image. When one camera stops or fails, all are
    /// stopped. With GrabStrategy_UpcomingImage each call waits for the next camera in turn, and a TimeoutException
    /// counts as a failure. Threads that retrieve at the same time take turns at each camera.
    virtual bool RetrieveResult(unsigned int timeoutMs, CGrabResultPtr& grabResult,
                                ETimeoutHandling handling = TimeoutHandling_Throw);
    virtual void StopGrabbing();
    /// Whether the array was started and not yet stopped, whatever its cameras do.
    virtual bool IsGrabbing() const;

protected:
    /// Override both to fill the array with cameras of a derived class.
    virtual CInstantCamera* CreateInstantCamera();
    virtual void DestroyInstantCamera(CInstantCamera* camera);

private:
    class CInstantCameraArrayImpl;

    std::unique_ptr<CInstantCameraArrayImpl> m_impl;
};

}  // namespace Kovra
