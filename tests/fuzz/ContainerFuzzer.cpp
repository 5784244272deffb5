// Takes bytes as a container file and as a grabbed payload, reads the data of every component, and saves it.

#include <cstdint>
#include <cstdlib>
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

void Touch(const CKovraDataComponent& component) {
    const auto* const data = static_cast<const uint8_t*>(component.GetData());
    [[maybe_unused]] const volatile size_t sum = std::accumulate(data, data + component.GetDataSize(), size_t{0});
    size_t stride = 0;
    static_cast<const IImage&>(component).GetStride(stride);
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
    return 0;
}
