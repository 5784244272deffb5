#pragma once

#include <atomic>

#include <genicam/Mutex.h>
#include <kovra/DeviceAccessMode.h>

namespace Kovra::Emulator {

/// What all device objects of one camera share. The camera talks to one of them at a time.
struct Socket {
    std::atomic<bool> isTaken = false;
};

/// The connection of one device object to its camera. Any thread may use it, under any lock.
///
/// Unplugging is final for the device object, but frees the camera for another. It does not close the link: whoever has
/// opened a device still has to go through closing it.
class Link {
public:
    explicit Link(Socket& socket) : m_socket(socket) {}
    ~Link() { Close(); }

    void Open(AccessModeSet modes);
    void Close();
    void Unplug();

    /// Empty while the link is closed.
    AccessModeSet GetModes() const;
    /// Open, and still plugged in.
    bool IsUp() const;

    /// \throws AccessException unless the link is up, and open in \p mode.
    void Require(EDeviceAccessMode mode) const;

private:
    void RequirePluggedIn() const KOVRA_REQUIRES(m_mutex);
    void FreeSocket() KOVRA_REQUIRES(m_mutex);

    Socket& m_socket;

    mutable GenApi::Mutex m_mutex;
    AccessModeSet m_modes KOVRA_GUARDED_BY(m_mutex);
    bool m_holdsSocket KOVRA_GUARDED_BY(m_mutex) = false;
    bool m_isUnplugged KOVRA_GUARDED_BY(m_mutex) = false;
};

/// What an operation that needs the camera says once that is gone.
inline constexpr char kUnpluggedMessage[] = "The camera has been unplugged.";

}  // namespace Kovra::Emulator
