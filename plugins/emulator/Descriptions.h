#pragma once

#include <kovra/DeviceInfo.h>
#include <kovra/internal/KovraPowerNodeMap.h>

namespace Kovra::Emulator {

/// The features of a camera, from the description that the binding rules choose for it: the one that the camera carries
/// if they say to download, else the file that they name. No port is connected yet.
CKovraPowerNodeMapPtr CreateCameraNodeMap(const CDeviceInfo& info);

/// Node maps of the other files in descriptions/.
CKovraPowerNodeMapPtr CreateChunkNodeMap();
CKovraPowerNodeMapPtr CreateEventGrabberNodeMap();
CKovraPowerNodeMapPtr CreateStreamGrabberNodeMap();

}  // namespace Kovra::Emulator
