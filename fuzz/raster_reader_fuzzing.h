// The body every raster reader's fuzz target shares: decode arbitrary bytes
// under a pixel cap of 2^22 (so a run spends its time on parsing, not on huge
// clean images), and check that a decoded 1-bit raster's padding bits are
// zero. A reader must refuse or decode, never crash, leak or over-allocate.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "formats/raster_image.h"

namespace contorneum::host {

template <typename Reader>
int FuzzRasterReader(Reader read, const uint8_t* data, size_t size) {
  const RasterReadOptions options{int64_t{1} << 22};
  const auto image = read(std::span<const uint8_t>(data, size), options);
  if (!image.ok()) return 0;
  const auto& raster = image->raster;
  const int32_t rest = raster.Width() % 8;
  if (raster.Format().bitsPerChannel != 1 || rest == 0) return 0;
  const uint8_t padding = static_cast<uint8_t>(0xFFu >> rest);
  for (int32_t row = 0; row < raster.Height(); ++row) {
    if ((raster.RowData(row)[raster.BytesPerRow() - 1] & padding) != 0) __builtin_trap();
  }
  return 0;
}

}  // namespace contorneum::host
