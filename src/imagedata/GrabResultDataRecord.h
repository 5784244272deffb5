#pragma once

#include <cstddef>
#include <cstdint>

#include <kovra/PixelType.h>
#include <kovra/Result.h>

namespace Kovra {

/// A stream grabber's record, and beside it the values that a result's getters answer: the same without negative
/// numbers, and open to correction from chunk data.
struct GrabResultDataRecord {
    /// Replaces every field.
    void Assign(const GrabResult& source);

    GrabResult grabResult;  // Also answers for the error text.
    void* buffer = nullptr;
    size_t bufferSize = 0;
    bool succeeded = false;
    EPayloadType payloadType = PayloadType_Undefined;
    EPixelType pixelType = PixelType_Undefined;
    uint64_t timeStamp = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t offsetX = 0;
    uint32_t offsetY = 0;
    uint32_t paddingX = 0;
    uint32_t paddingY = 0;
    size_t payloadSize = 0;
    uint32_t errorCode = 0;
    uint64_t blockId = 0;
    bool hasChunkData = false;
};

}  // namespace Kovra
