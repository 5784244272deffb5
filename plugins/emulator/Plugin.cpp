/// \file
/// The camera emulator: a complete transport layer on the public headers, and the place to start for writing another.
///
///     TransportLayer      finds cameras, and creates and destroys a Device for each
///       Device            one camera as the library sees it; it owns all of the following
///         Link            whether the camera is open, and whether it is still plugged in
///         CameraPort      the registers behind the features of descriptions/Camera.xml
///         Sensor          the thread that takes images, which Payload lays out
///         StreamGrabber   passes the caller's buffers to the sensor and back, through a BufferQueue
///         EventGrabber    queues the sensor's events, which an EventAdapter turns into features
///     ChunkParser         shows the chunks of one buffer as features; independent of its device
///
/// With real hardware, the port would send its reads and writes to the camera, and a thread that receives images would
/// take the place of the sensor.
///
/// Locks, outermost first: a node map's lock, or any lock of the library; the sensor's mutex; the mutex of the buffer
/// queue or of the event grabber. Nothing here calls a node or a callback while it holds one of those mutexes.

#include <kovra/TransportLayer.h>

#include "TransportLayer.h"

using Kovra::Emulator::TransportLayer;

void GetTLInfoList(Kovra::TlInfoList& list, bool addToList) {
    if (!addToList) {
        list.clear();
    }
    list.push_back(TransportLayer::Describe());
}

Kovra::ITransportLayer* Create(const Kovra::CTlInfo& info) {
    return info.GetFullName() == TransportLayer::Describe().GetFullName() ? new TransportLayer : nullptr;
}

void Destroy(Kovra::ITransportLayer* layer) { delete static_cast<TransportLayer*>(layer); }
