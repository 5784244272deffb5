#pragma once

#include <cstddef>
#include <cstdint>

#include <genicam/Export.h>

namespace Kovra {

/// Supplies the memory that a camera grabs into; see CInstantCamera::SetBufferFactory.
///
/// Its operations are called on any thread that grabs or releases a result, with a lock of the camera held: they must
/// not call the camera. A result keeps its buffer, and so needs the factory, even after the camera is gone.
class KOVRA_API IBufferFactory {
public:
    /// Not called by the library.
    virtual ~IBufferFactory() = default;

    /// Stores the address of \p bufferSize bytes in \p createdBuffer, or leaves it null if there are no more.
    /// \p bufferContext comes back in CGrabResultData::GetBufferContext and in FreeBuffer.
    virtual void AllocateBuffer(size_t bufferSize, void** createdBuffer, intptr_t& bufferContext) = 0;

    /// Takes back one buffer. An exception is logged and dropped.
    virtual void FreeBuffer(void* createdBuffer, intptr_t bufferContext) = 0;

    /// Called for a factory that was handed over with Cleanup_Destroy, after its last buffer has been freed.
    virtual void DestroyBufferFactory() = 0;
};

}  // namespace Kovra
