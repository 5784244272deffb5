/*
 * Creates grab buffers and frees them by the route they came from. Create records the client's
 * factory, or null for the heap, in the deleter, which chooses by it.
 */
#include "camera/BufferDataFactory.h"

#include <new>

#include <kovra/Types.h>

#include "camera/CameraLog.h"

namespace Kovra {
namespace {

void* AllocateFromHeap(size_t size) {
    try {
        return new std::byte[size];
    } catch (const std::bad_alloc& e) {
        GENICAM_THROW(BadAllocException, "Out of memory. %s", e.what());
    }
}

}  // namespace

void CBufferDataFactory::Disposer::operator()(CBufferData* buffer) const noexcept {
    // Frees the record itself on leaving, after its memory has been given back.
    const std::unique_ptr<CBufferData> owner(buffer);
    if (client == nullptr) {
        delete[] static_cast<std::byte*>(buffer->memory);
    } else {
        RunGuarded("releasing allocated buffers", [&] { client->FreeBuffer(buffer->memory, buffer->context); });
    }
}

std::unique_ptr<CBufferData, CBufferDataFactory::Disposer> CBufferDataFactory::Create() const {
    if (bufferSize == 0) {
        return nullptr;
    }
    auto buffer = std::make_unique<CBufferData>();
    buffer->size = bufferSize;
    if (client) {
        client->AllocateBuffer(bufferSize, &buffer->memory, buffer->context);
    } else {
        buffer->memory = AllocateFromHeap(bufferSize);
        buffer->context = reinterpret_cast<intptr_t>(buffer->memory);
    }
    if (buffer->memory == nullptr) {
        return nullptr;
    }
    // The deleter holds a plain pointer, so the client's factory must outlive the buffer.
    return {buffer.release(), Disposer{client.get()}};
}

}  // namespace Kovra
