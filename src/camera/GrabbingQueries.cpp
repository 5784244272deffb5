// What the grabbing part answers, and the client's values that a grab uses.

#include <optional>
#include <string>

#include "camera/CameraGrabbing.h"
#include "camera/CameraLog.h"
#include "runtime/CurrentException.h"

namespace Kovra {
namespace {

/// Runs when the camera and the last buffer have let go of a factory, which may be after the camera has gone.
struct CBufferFactoryDeallocator {
    void operator()(IBufferFactory* factory) const noexcept {
        if (!destroy) {
            return;
        }
        const size_t id = LogId(factory);
        CAMERA_LOG(Notice, camera, "DestroyBufferFactory [factory=%zx]", id);
        try {
            factory->DestroyBufferFactory();
        } catch (...) {
            CAMERA_LOG_CAUGHT(camera, "while DestroyBufferFactory is called [factory=%zx][msg=%s]",
                              "while DestroyBufferFactory is called [factory=%zx]", id);
        }
    }

    bool destroy;
    const void* camera;
};

}  // namespace

bool CameraGrabbing::IsGrabbing() {
    Locked lock(m_lock);
    return m_grabEngine.IsGrabbing();
}

size_t CameraGrabbing::GetQueuedBufferCount() {
    Locked lock(m_lock);
    return m_grabEngine.GetQueuedCount();
}

void CameraGrabbing::SetCameraContext(intptr_t context) {
    Locked lock(m_lock);
    m_cameraContext = context;
}

intptr_t CameraGrabbing::GetCameraContext() {
    Locked lock(m_lock);
    return m_cameraContext;
}

void CameraGrabbing::SetBufferFactory(IBufferFactory* factory, ECleanup cleanup) {
    Locked lock(m_lock);
    // Letting go of the present factory must not destroy it when it is also the new one.
    if (factory != m_bufferFactory.get()) {
        m_bufferFactory.reset();
    }
    if (factory == nullptr) {
        return;
    }
    CAMERA_LOG(Notice, &m_owner, "Setting buffer factory [factory=%zx]", LogId(factory));
    const CBufferFactoryDeallocator deallocator{cleanup == Cleanup_Destroy, &m_owner};
    if (m_bufferFactory) {
        *std::get_deleter<CBufferFactoryDeallocator>(m_bufferFactory) = deallocator;
    } else {
        m_bufferFactory.reset(factory, deallocator);
    }
}

}  // namespace Kovra
