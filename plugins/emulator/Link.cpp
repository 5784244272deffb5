/*
 * Tracks whether a device object is open, in which modes, and whether it occupies the camera's
 * socket. The mutex guards this object's own state, while the atomic flag in the socket settles
 * the contest between device objects.
 */
#include "Link.h"

#include <utility>

#include <genicam/Exception.h>

namespace Kovra::Emulator {

void Link::Open(AccessModeSet modes) {
    const GenApi::MutexLock lock(m_mutex);
    RequirePluggedIn();
    if (modes.none()) {
        GENICAM_THROW(InvalidArgumentException, "A device cannot be opened without an access mode.");
    }
    if (m_modes.any()) {
        GENICAM_THROW(LogicalErrorException, "The device is already open.");
    }
    // Comes after the other checks, so that a refused call leaves the socket free. The exchange
    // lets just one of two simultaneous callers see false.
    if (m_socket.isTaken.exchange(true)) {
        GENICAM_THROW(AccessException, "The camera is in use by another device object.");
    }
    m_holdsSocket = true;
    m_modes = modes;
}

void Link::Close() {
    const GenApi::MutexLock lock(m_mutex);
    m_modes.reset();
    FreeSocket();
}

void Link::Unplug() {
    const GenApi::MutexLock lock(m_mutex);
    // m_modes stays as it is, so GetModes still reports the device as open until Close.
    m_isUnplugged = true;
    FreeSocket();
}

AccessModeSet Link::GetModes() const {
    const GenApi::MutexLock lock(m_mutex);
    return m_modes;
}

bool Link::IsUp() const {
    const GenApi::MutexLock lock(m_mutex);
    return m_holdsSocket;
}

void Link::Require(EDeviceAccessMode mode) const {
    const GenApi::MutexLock lock(m_mutex);
    RequirePluggedIn();
    if (!m_modes.test(mode)) {
        GENICAM_THROW(AccessException, "The device is not open in the access mode that this operation needs.");
    }
}

void Link::RequirePluggedIn() const {
    if (m_isUnplugged) {
        GENICAM_THROW(AccessException, "%s", kUnpluggedMessage);
    }
}

void Link::FreeSocket() {
    // Frees the socket at most once per Open. After Unplug another device object may have taken
    // it, and a later Close must not release that one's claim.
    if (std::exchange(m_holdsSocket, false)) {
        m_socket.isTaken = false;
    }
}

}  // namespace Kovra::Emulator
