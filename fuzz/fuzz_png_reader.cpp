// The PNG reader on arbitrary bytes: it must refuse or decode, never crash,
// leak or allocate far beyond its pixel cap (2^22 pixels, so that a run
// spends its time on parsing rather than on huge clean images).
#include <cstddef>
#include <cstdint>
#include <span>

#include "formats/png_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const contorneum::host::RasterReadOptions options{int64_t{1} << 22};
  const auto image = contorneum::host::ReadPng(std::span<const uint8_t>(data, size), options);
  if (!image.ok()) return 0;
  // A 1-bit raster's padding bits stay zero whatever the file held.
  const auto& raster = image->raster;
  const int32_t rest = raster.Width() % 8;
  if (raster.Format().bitsPerChannel != 1 || rest == 0) return 0;
  const uint8_t padding = static_cast<uint8_t>(0xFFu >> rest);
  for (int32_t row = 0; row < raster.Height(); ++row) {
    if ((raster.RowData(row)[raster.BytesPerRow() - 1] & padding) != 0) __builtin_trap();
  }
  return 0;
}
