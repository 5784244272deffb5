#pragma once

// Builds payloads from plain offsets, so that a mistake in the library's own field table cannot hide.

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <kovra/Result.h>

#include "support/TempDir.h"

namespace Kovra::Test {

/// A little-endian number at an offset.
struct Patch {
    size_t offset;
    size_t width;
    uint64_t value;
};

inline std::string Patched(std::string bytes, const std::vector<Patch>& patches) {
    for (const Patch& patch : patches) {
        for (size_t i = 0; i < patch.width; ++i) {
            bytes.at(patch.offset + i) = static_cast<char>(patch.value >> (8 * i));
        }
    }
    return bytes;
}

/// A component whose every part is one row of Mono8 pixels, or of metadata.
struct ComponentPlan {
    std::vector<std::string> parts = {"pixels"};
    uint64_t typeId = 1;
    uint16_t sourceId = 0;
    uint16_t partType = 0x4200;
};

inline const ComponentPlan kMetadata{.parts = {"notes"}, .typeId = 0x8001, .partType = 0x4000};

// Where things lie in a container of one component with one part.
constexpr size_t kComponentAt = 64;
constexpr size_t kPartAt = 120;
constexpr size_t kDataAt = 176;

inline size_t DescriptorSize(const std::vector<ComponentPlan>& components) {
    size_t size = 56;
    for (const ComponentPlan& component : components) {
        size += 8 + 48 + (8 + 56) * component.parts.size();
    }
    return size;
}

inline std::string DataOf(const std::vector<ComponentPlan>& components) {
    std::string data;
    for (const ComponentPlan& component : components) {
        for (const std::string& part : component.parts) {
            data += part;
        }
    }
    return data;
}

inline std::string MakeDescriptor(const std::vector<ComponentPlan>& components, uint64_t dataOffset) {
    const size_t size = DescriptorSize(components);
    std::string bytes = "GNDC" + std::string(size - 4, '\0');
    const auto put = [&](const std::vector<Patch>& patches) { bytes = Patched(bytes, patches); };

    size_t at = 56 + 8 * components.size();
    put({{4, 1, 1}, {8, 2, 0x1000}, {12, 4, at}, {32, 8, DataOf(components).size()}});
    put({{40, 8, dataOffset}, {48, 4, size}, {52, 4, components.size()}});
    for (size_t c = 0; c < components.size(); ++c) {
        const ComponentPlan& plan = components[c];
        const size_t componentAt = at;
        const size_t headerSize = 48 + 8 * plan.parts.size();
        put({{56 + 8 * c, 8, at}, {at, 2, 0x2000}, {at + 4, 4, headerSize}, {at + 12, 2, plan.sourceId}});
        put({{at + 32, 8, plan.typeId}, {at + 46, 2, plan.parts.size()}});
        at += headerSize;
        for (size_t p = 0; p < plan.parts.size(); ++p, at += 56) {
            const size_t length = plan.parts[p].size();
            const uint64_t format = plan.partType >= 0x4200 ? PixelType_Mono8 : PixelType_Data8;
            put({{componentAt + 48 + 8 * p, 8, at}, {at, 2, plan.partType}, {at + 4, 4, 56}, {at + 8, 4, format}});
            put({{at + 16, 8, dataOffset}, {at + 24, 8, length}, {at + 32, 8, dataOffset}});
            put({{at + 40, 4, length}, {at + 44, 4, 1}});
            dataOffset += length;
        }
    }
    return bytes;
}

/// A descriptor, and its data after a gap.
inline std::string MakeContainer(const std::vector<ComponentPlan>& components = {{}}, size_t gap = 0) {
    return MakeDescriptor(components, DescriptorSize(components) + gap) + std::string(gap, '?') + DataOf(components);
}

/// A successful grab that fills \p buffer with one row of Mono8 pixels, or with another payload.
inline GrabResult MakeRecord(std::string& buffer, EPayloadType payloadType = PayloadType_Image) {
    GrabResult record;
    GrabResultFields& fields = record.Fields();
    fields.buffer = buffer.data();
    fields.bufferSize = buffer.size();
    fields.payloadSize = static_cast<int64_t>(buffer.size());
    fields.status = GrabStatus_Grabbed;
    fields.payloadType = payloadType;
    fields.pixelType = PixelType_Mono8;
    fields.sizeX = static_cast<int32_t>(buffer.size());
    fields.sizeY = 1;
    fields.offsetX = fields.offsetY = fields.paddingX = fields.paddingY = 0;
    return record;
}

/// A GenDC grab whose data is all of \p buffer, which must hold DataOf(components).
inline GrabResult MakeRecordWithDescriptorApart(std::string& buffer, const std::vector<ComponentPlan>& components) {
    GrabResult record = MakeRecord(buffer, PayloadType_GenDC);
    CSharedByteBuffer& apart = record.Fields().descriptorBytes = CSharedByteBuffer(DescriptorSize(components));
    const uint64_t offset = reinterpret_cast<uintptr_t>(buffer.data()) - reinterpret_cast<uintptr_t>(apart.GetBuffer());
    std::memcpy(apart.GetBuffer(), MakeDescriptor(components, offset).data(), apart.GetSize());
    return record;
}

inline CKovraDataContainer LoadBytes(const std::string& bytes) {
    return CKovraDataContainer(TempDir().Write("container.gendc", bytes).c_str());
}

inline std::string SavedBytes(const CKovraDataContainer& container) {
    const TempDir folder;
    const std::filesystem::path file = folder.Path() / "größe 1.gendc";
    container.Save(file.c_str());
    return ReadFile(file);
}

inline std::string DataOf(const CKovraDataComponent& component) {
    const auto* const data = static_cast<const char*>(component.GetData());
    return {data, data + component.GetDataSize()};
}

}  // namespace Kovra::Test
