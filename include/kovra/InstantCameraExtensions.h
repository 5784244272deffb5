#pragma once

#include <genicam/Export.h>

namespace Kovra {

/// A client's lock that stands in for the camera lock. The thread that holds it must be able to take it again.
class KOVRA_API IExternalLock {
public:
    virtual void Lock() = 0;
    virtual void Unlock() = 0;
    /// Whether the calling thread holds the lock, however it took it. The camera asks before it waits for another
    /// thread that may need the lock, such as a handler's call or the grab loop; so it must not take the lock. A lock
    /// that answers false while this thread holds it makes that wait hang wherever the other thread needs the lock.
    virtual bool IsHeldByThisThread() const = 0;

protected:
    ~IExternalLock() = default;
};

/// The operations of a camera that few clients need; see CInstantCamera::GetExtensionInterface.
class KOVRA_API IInstantCameraExtensions {
public:
    /// Delivers the camera events that have arrived, on this thread. RetrieveResult does so by itself.
    /// \throws RuntimeException if the event grabber reports an error.
    virtual void ProcessCameraEvents() = 0;

    /// Makes \p lock the camera lock from the next operation on; null returns to the camera's own. The caller keeps
    /// the lock alive, and changes it only while no other thread uses the camera.
    virtual void SetExternalLock(IExternalLock* lock) = 0;

    /// Stores a flag that nothing in the library reads.
    virtual void SetFlag(bool flag) = 0;

    /// Unless the camera is grabbing, waits until the threads of its earlier grab loops have ended. Returns at once
    /// inside a handler of any camera, and while this thread holds a camera lock (the client's too) or a node map's
    /// lock, which a loop may be waiting for. \throws std::system_error on a loop's own thread.
    virtual void JoinGrabLoopThread() = 0;

protected:
    virtual ~IInstantCameraExtensions() = default;
};

}  // namespace Kovra
