#pragma once

#include <atomic>
#include <cstdint>

#include <genicam/LockRules.h>
#include <kovra/InstantCamera.h>

#include "camera/AttachedDevice.h"
#include "camera/CameraLock.h"
#include "camera/CameraLog.h"
#include "camera/InstantCameraNodeMap.h"

namespace Kovra {

/// What all parts of a camera share: the camera that they make up, its own node map, the camera lock, and the device.
/// Each part derives from the one that it builds on, down to this one. What a derived camera may override is called
/// through m_owner; a part calls its own operation, or one of a part below, where the camera must not depend on an
/// override.
///
/// Each part states beside its members which lock guards them and which locks its functions expect. A public
/// operation takes the camera lock itself, and may be called with it held: see CameraLock.
class CameraCore {
protected:
    using Locked = const CameraLock::Guard;

    // Why the device is open. It is closed with the grab that opened it, unless the client has opened it too.
    enum OpenReason : uint32_t { kOpenedByClient = 1, kOpenedForGrabbing = 2 };

    explicit CameraCore(CInstantCamera& owner) : m_owner(owner) {
        CAMERA_LOG(Info, &m_owner, "--> Creating CInstantCamera [_sol_=Camera]");
    }
    ~CameraCore() = default;
    CameraCore(const CameraCore&) = delete;
    CameraCore& operator=(const CameraCore&) = delete;

    CInstantCamera& m_owner;
    // Guards itself: its nodes take the map's lock, which is the camera lock unless the client has set its own.
    CInstantCameraNodeMapPtr m_nodes;
    CameraLock m_lock{m_nodes->GetLock()};

    AttachedDevice m_device KOVRA_GUARDED_BY(m_lock);
    uint32_t m_openReasons KOVRA_GUARDED_BY(m_lock) = 0;
    // Set by the transport layer's thread.
    std::atomic<bool> m_isDeviceRemoved = false;
    std::atomic<bool> m_isDestroying = false;
};

}  // namespace Kovra
