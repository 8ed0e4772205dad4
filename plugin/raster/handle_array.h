// Growable arrays in host memory handles: fixed-size records back to back,
// sometimes after a fixed header. The handle's size is the length; there is no
// count or capacity field. Every operation returns an ErrorCode and stops at
// the first failure; after a failed insertion an array may have grown without
// its new bytes written, so callers drop the structure they were building.
#pragma once

#include <cstddef>
#include <cstdint>

#include "contorneum/types.h"

namespace contorneum {

// One entry of a neighbour histogram: a pixel value and how often it was met.
struct HistogramEntry {
  uint32_t value;
  int32_t count;
};

// The pixel value that lies outside every image; histograms never count it.
inline constexpr uint32_t kPixelOutside = 0x10000000;

// Byte operations.
[[nodiscard]] ErrorCode NewZeroedHandle(size_t size, MemHandle* handle);
[[nodiscard]] ErrorCode NewHandleFromData(const void* data, size_t size, MemHandle* handle);
[[nodiscard]] ErrorCode AppendBytes(MemHandle handle, const void* data, size_t count);
// Moves the bytes from offset on up by count and copies data to offset;
// kOffsetOutsideArrayError (nothing changed) when offset is outside 0..size.
[[nodiscard]] ErrorCode InsertBytesAt(MemHandle handle, int64_t offset, const void* data, size_t count);
// Removes count bytes at offset; kOffsetOutsideArrayError (nothing changed)
// when they do not all lie inside the array.
[[nodiscard]] ErrorCode DeleteBytesAt(MemHandle handle, int64_t offset, size_t count);

// Arrays of 32-bit records.
[[nodiscard]] ErrorCode AppendValue(MemHandle handle, int32_t value);
// Deletes every record after the header equal to value.
[[nodiscard]] ErrorCode RemoveEveryValue(MemHandle handle, size_t headerSize, int32_t value);
// Inserts value into an ascending array of distinct values unless present;
// 0 is no value and fails with kVectorizeError.
[[nodiscard]] ErrorCode OrderedInsert(MemHandle handle, int32_t value);
// Deletes value from an ascending array if present.
[[nodiscard]] ErrorCode OrderedRemove(MemHandle handle, int32_t value);
// The first record, or 0 when the array is empty or cannot be read.
int32_t FirstValue(MemHandle handle);

// Counts pixelValue in an array of HistogramEntry ascending by value; ignores
// kPixelOutside.
[[nodiscard]] ErrorCode HistogramAdd(MemHandle handle, uint32_t pixelValue);

}  // namespace contorneum
