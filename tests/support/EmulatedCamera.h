#pragma once

/// \file
/// For programs that use the camera emulator. They link Kovra::Base and depend on the target KovraCamEmu.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include <kovra/DeviceClass.h>
#include <kovra/GrabResultPtr.h>
#include <kovra/Image.h>
#include <kovra/TlFactory.h>

namespace Kovra::Test {

/// Describes emulated camera \p number, counted from 0. There are two unless KOVRA_EMULATED_CAMERAS says otherwise.
inline CDeviceInfo EmulatedCameraInfo(size_t number = 0) {
    return CDeviceInfo().SetDeviceClass(kDeviceClassCamEmu).SetSerialNumber(std::to_string(number).c_str());
}

/// A new, closed device with the default settings (640 x 480, Mono8, as fast as buffers arrive), to attach to a camera
/// or to hand back to the factory. Its block IDs start at 1 and go on from one grab to the next.
inline IKovraDevice* CreateEmulatedCamera(size_t number = 0) {
    return CTlFactory::GetInstance().CreateDevice(EmulatedCameraInfo(number));
}

/// Whether every byte of \p image is the one that the emulator draws for \p blockId. No two IDs give the same image.
inline bool ShowsEmulatedImage(const IImage& image, uint64_t blockId) {
    size_t stride = 0;
    if (!image.IsValid() || !image.GetStride(stride) || image.GetImageSize() < sizeof(blockId)) {
        return false;
    }
    const auto* const bytes = static_cast<const uint8_t*>(image.GetBuffer());
    const size_t height = image.GetHeight();
    bool matches = std::memcmp(bytes, &blockId, sizeof(blockId)) == 0;
    for (size_t y = 0; y < height; ++y) {
        for (size_t x = y == 0 ? sizeof(blockId) : 0; x < stride; ++x) {
            matches &= bytes[y * stride + x] == static_cast<uint8_t>(x + y + blockId);
        }
    }
    return matches;
}

/// Whether \p result, plain or GenDC, holds the image of its own block ID.
inline bool ShowsEmulatedImage(const CGrabResultPtr& result) {
    return result && ShowsEmulatedImage(result, result->GetBlockID());
}

}  // namespace Kovra::Test
