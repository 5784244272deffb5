#pragma once

#include <cstddef>
#include <cstdint>

#include <kovra/StreamGrabber.h>

namespace Kovra {

/// One grab buffer. Its address is the context that a stream grabber is given with it.
class CBufferData {
public:
    size_t size = 0;
    void* memory = nullptr;
    /// What the buffer factory returned with the memory; for heap memory, its address.
    intptr_t context = 0;
    BufferHandle handle = nullptr;
    /// The grab in which it was registered; 0 while it is not.
    uint64_t generation = 0;
};

}  // namespace Kovra
