/*
 * Copies a stream grabber's record whole, then fills the values that the getters answer from it,
 * turning negative sizes, offsets and paddings into 0.
 */
#include "imagedata/GrabResultDataRecord.h"

#include <type_traits>

namespace Kovra {
namespace {

// The result is as wide as the argument, so other values keep their number: -1 gives 0, 640 gives
// 640.
template <class Signed>
std::make_unsigned_t<Signed> ZeroIfNegative(Signed value) {
    return value < 0 ? 0 : value;
}

}  // namespace

void GrabResultDataRecord::Assign(const GrabResult& source) {
    // The raw record keeps a negative payload size, which KnownDataSize treats differently from 0.
    grabResult = source;
    buffer = source.Buffer();
    bufferSize = source.GetBufferSize();
    succeeded = source.Succeeded();
    payloadType = source.GetPayloadType();
    pixelType = source.GetPixelType();
    timeStamp = source.GetTimeStamp();
    width = ZeroIfNegative(source.GetSizeX());
    height = ZeroIfNegative(source.GetSizeY());
    offsetX = ZeroIfNegative(source.GetOffsetX());
    offsetY = ZeroIfNegative(source.GetOffsetY());
    paddingX = ZeroIfNegative(source.GetPaddingX());
    paddingY = ZeroIfNegative(source.GetPaddingY());
    payloadSize = ZeroIfNegative(source.GetPayloadSize());
    errorCode = source.GetErrorCode();
    blockId = source.GetBlockID();
    hasChunkData = source.HasChunkData();
}

}  // namespace Kovra
