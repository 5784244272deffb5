/*
 * Lays out the bytes that stand before the image in a GenDC container, with the fixed values
 * filled in as defaults. The three headers follow each other without gaps, and each offset counts
 * from the start of the container. Whoever creates a descriptor still has to set the fields
 * without a default, among them the format and data size, which occur in two headers each.
 */
#pragma once

#include <cstdint>

namespace Kovra::Emulator {

/// The descriptor of a GenDC container that holds one image, directly behind the descriptor: a container header, one
/// component and one two-dimensional part. What has no value here changes from image to image.
struct GenDCDescriptor {
    static constexpr uint32_t kContainerSize = 64;
    static constexpr uint32_t kComponentSize = 56;
    static constexpr uint32_t kPartSize = 56;
    // 64 + 56 + 56 = 176, which is also where the image starts.
    static constexpr uint32_t kSize = kContainerSize + kComponentSize + kPartSize;

    struct Container {
        // Single characters, because the literal "GNDC" would need a fifth byte for its
        // terminating null.
        char signature[4] = {'G', 'N', 'D', 'C'};
        uint8_t version[4] = {1, 1, 0, 0};
        uint16_t headerType = 0x1000;
        uint16_t flags = 0;
        uint32_t headerSize = kContainerSize;
        uint64_t id;
        uint64_t variableFields = 0;
        uint64_t dataSize;
        int64_t dataOffset = kSize;
        uint32_t descriptorSize = kSize;
        uint32_t componentCount = 1;
        int64_t componentOffset = kContainerSize;
    } container;

    struct Component {
        uint16_t headerType = 0x2000;
        uint16_t flags = 0;
        uint32_t headerSize = kComponentSize;
        uint16_t reserved = 0;
        uint16_t groupId = 0;
        uint16_t sourceId = 0;
        uint16_t regionId = 0;
        uint32_t regionOffsetX = 0;
        uint32_t regionOffsetY = 0;
        uint64_t timestamp;
        uint64_t typeId = 1;  ///< Intensity.
        int32_t format;
        uint16_t reserved2 = 0;
        uint16_t partCount = 1;
        // 64 + 56 = 120, right behind this header.
        int64_t partOffset = kContainerSize + kComponentSize;
    } component;

    struct Part {
        uint16_t headerType = 0x4200;
        uint16_t flags = 0;
        uint32_t headerSize = kPartSize;
        int32_t format;
        uint16_t reserved = 0;
        uint16_t flowId = 0;
        uint64_t flowOffset = kSize;
        uint64_t dataSize;
        int64_t dataOffset = kSize;
        uint32_t sizeX;
        uint32_t sizeY;
        uint16_t paddingX = 0;
        uint16_t paddingY = 0;
        uint32_t reserved2 = 0;
    } part;
};

// The structs are meant to match the layout byte for byte, so padding from a new or reordered
// field must stop the build. Part is covered by the total: 176 - 64 - 56 leaves 56.
static_assert(sizeof(GenDCDescriptor::Container) == GenDCDescriptor::kContainerSize &&
              sizeof(GenDCDescriptor::Component) == GenDCDescriptor::kComponentSize &&
              sizeof(GenDCDescriptor) == GenDCDescriptor::kSize);

}  // namespace Kovra::Emulator
