// Takes bytes as a container file and as a grabbed payload, reads every byte that a component or an image claims, and
// saves it.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <numeric>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

#include <kovra/KovraDataContainer.h>
#include <kovra/Result.h>

namespace {

using namespace Kovra;

/// A file in memory, so that the fuzzer neither waits for a disk nor leaves anything on it.
class MemoryFile {
public:
    MemoryFile(const uint8_t* bytes, size_t size) : m_descriptor(memfd_create("container", 0)) {
        if (write(m_descriptor, bytes, size) != static_cast<ssize_t>(size)) {
            std::abort();
        }
    }
    ~MemoryFile() { close(m_descriptor); }
    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;

    String_t Name() const { return ("/proc/self/fd/" + std::to_string(m_descriptor)).c_str(); }

private:
    int m_descriptor;
};

/// Refusing the input is fine; only a crash, a hang or a sanitizer's report is not.
void MayBeRefused(const auto& step) {
    try {
        step();
    } catch (const GenericException&) {
    }
}

void Touch(const void* buffer, size_t size) {
    const auto* const data = static_cast<const uint8_t*>(buffer);
    [[maybe_unused]] const volatile size_t sum = std::accumulate(data, data + size, size_t{0});
}

/// Reads every byte that the image claims, as a client that trusts its sizes would.
void Touch(const IImage& image) {
    size_t size = 0;
    MayBeRefused([&] {
        size = ComputeBufferSize(image.GetPixelType(), image.GetWidth(), image.GetHeight(), image.GetPaddingX());
    });
    MayBeRefused([&] { size = std::max(size, image.GetImageSize()); });  // A pixel type without a size throws.
    if (image.IsValid()) {
        Touch(image.GetBuffer(), size);
    }
    size_t stride = 0;
    MayBeRefused([&] { image.GetStride(stride); });
}

void Touch(const CKovraDataComponent& component) {
    Touch(component.GetData(), component.GetDataSize());
    Touch(static_cast<const IImage&>(component));
    component.GetComponentType();
}

void Exercise(const CKovraDataContainer& container, const MemoryFile& file) {
    for (size_t index = 0; index < container.GetDataComponentCount(); ++index) {
        MayBeRefused([&] { Touch(container.GetDataComponent(index)); });
    }
    Touch(container.GetFirstImageDataComponent(false));
    container.Save(file.Name());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    const MemoryFile file(bytes, size);
    MayBeRefused([&] { Exercise(CKovraDataContainer(file.Name()), file); });

    GrabResult record;
    GrabResultFields& fields = record.Fields();
    fields.buffer = const_cast<uint8_t*>(bytes);
    fields.bufferSize = size;
    fields.payloadSize = static_cast<int64_t>(size);
    fields.status = GrabStatus_Grabbed;
    fields.pixelType = PixelType_Mono8;
    for (const EPayloadType type : {PayloadType_GenDC, PayloadType_ChunkData}) {
        fields.payloadType = type;
        record.GetDataComponentCount();
        MayBeRefused([&] { Exercise(record.GetDataContainer(), file); });
    }

    // A plain image whose pixel type and sizes are the first bytes, which it holds itself.
    if (size >= 4 * sizeof(int32_t)) {
        fields.payloadType = PayloadType_Image;
        std::memcpy(&fields.pixelType, bytes, sizeof(int32_t));
        std::memcpy(&fields.sizeX, bytes + 4, sizeof(int32_t));
        std::memcpy(&fields.sizeY, bytes + 8, sizeof(int32_t));
        std::memcpy(&fields.paddingX, bytes + 12, sizeof(int32_t));
        Touch(record.GetImage());
        MayBeRefused([&] { Exercise(record.GetDataContainer(), file); });
    }
    return 0;
}
