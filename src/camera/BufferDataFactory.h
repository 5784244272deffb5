#pragma once

#include <cstddef>
#include <memory>

#include <kovra/BufferFactory.h>

#include "camera/BufferData.h"
#include "camera/ReusableItemCache.h"

namespace Kovra {

/// Makes grab buffers of one size, from the client's buffer factory or, without one, from the heap.
struct CBufferDataFactory {
    /// Gives the memory back to where it came from.
    struct Disposer {
        void operator()(CBufferData* buffer) const noexcept;

        IBufferFactory* client = nullptr;
    };

    /// Empty for a size of 0, and when the client's factory has no more.
    std::unique_ptr<CBufferData, Disposer> Create() const;

    size_t bufferSize = 0;
    std::shared_ptr<IBufferFactory> client;
};

using CReusableBufferProvider = CReusableItemProvider<CBufferData, CBufferDataFactory>;

}  // namespace Kovra
