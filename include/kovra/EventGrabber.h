#pragma once

#include <cstddef>
#include <cstdint>

#include <genicam/Export.h>
#include <kovra/Types.h>

namespace GenApi {
class INodeMap;
}

namespace Kovra {

class WaitObject;

/// One message from a camera's event channel. Separately built plug-ins fill it, so its layout is fixed.
struct CameraEventRecord {
    static constexpr size_t kMessageSize = 576;

    uint32_t errorCode = 0;  ///< 0 for a message that was received without error.
    uint32_t reserved = 0;
    String_t errorDescription;
    uint8_t message[kMessageSize] = {};
};

static_assert(offsetof(CameraEventRecord, errorCode) == 0 && offsetof(CameraEventRecord, errorDescription) == 8 &&
              offsetof(CameraEventRecord, message) == 88 && sizeof(CameraEventRecord) == 664);

/// Receives a camera's event messages. It belongs to its device, and is open during a grab with camera events. Close()
/// also follows an Open() that has thrown. Open(), Close() and RetrieveEvent() come from changing threads, but never
/// overlap.
class KOVRA_API IEventGrabber {
public:
    virtual void Open() = 0;
    virtual void Close() = 0;

    virtual void Reserved1() {}  ///< Never called.

    /// Takes the oldest message. Never waits: returns false when there is none. \p record still holds the previous
    /// message, so the error code must be written every time.
    virtual bool RetrieveEvent(CameraEventRecord& record) = 0;

    /// Signalled exactly while RetrieveEvent() would return true.
    virtual const WaitObject& GetWaitObject() const = 0;

    /// May be null. It is also used while the grabber is closed.
    virtual GenApi::INodeMap* GetNodeMap() = 0;

protected:
    virtual ~IEventGrabber() = default;
};

/// Decodes event messages for the device that has created it.
class KOVRA_API IEventAdapter {
public:
    /// Updates the event nodes of the device's node map, whose callbacks run on the calling thread. It is always given
    /// the whole buffer of a CameraEventRecord, so a message must tell its own length.
    virtual void DeliverMessage(const uint8_t* message, size_t length) = 0;

protected:
    virtual ~IEventAdapter() = default;
};

}  // namespace Kovra
