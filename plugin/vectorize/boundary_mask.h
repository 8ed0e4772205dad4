// The BoundaryMask: a 1-bit image of the work image's size whose bit (x, y)
// is set when the top edge of pixel (x, y) lies on a boundary between pixel
// values. Tracing and small-region absorption clear the bits of the edges
// they walk and find their next start by scanning the mask a byte at a time.
#pragma once

#include <cstdint>

#include "raster/offscreen_image.h"
#include "vectorize/bit_tables.h"

namespace contorneum {

// Makes *mask (released first) and sets every bit of row 0 (the image's top
// border) and, in rows y > 0, each bit where pixel (x, y) differs from
// (x, y - 1), comparing values as work_pixels.h reads them. Bits past the
// width are 0. kVectorizeError when the work image has no pixels; errors of
// the image's creation are returned, leaving *mask empty.
[[nodiscard]] ErrorCode BuildBoundaryMask(const OffscreenImage& work, OffscreenImage* mask);

// The number of set pixels inside the width of a 1-bit image: whole bytes
// through the bit-count table, the last partial byte bit by bit.
int64_t CountSetBits(const OffscreenImage& mask);

// Visits the set bits of a 1-bit mask in rows top to bottom, each row byte by
// byte: the first set pixel of a non-zero byte is 8 * byte index + its
// leading zeros; a pixel at x >= width ends its byte. visit(x, y) returns an
// ErrorCode and may clear any bits; the same byte is examined again after it,
// so bits it leaves set are found next. A visit that leaves its own bit set
// would be met again at once: the scan clears that bit itself. after(y) runs
// when row y is done and returns an ErrorCode too; the first nonzero code ends
// the scan and is returned.
template <typename Visit, typename AfterRow>
[[nodiscard]] ErrorCode ScanMask(const OffscreenImage& mask, Visit&& visit, AfterRow&& after) {
  const uint8_t* leadingZeros = GetBitTables().leadingZeros;
  const int32_t width = mask.Width();
  const int32_t rowBytes = (width + 7) / 8;
  for (int32_t y = 0; y < mask.Height(); ++y) {
    uint8_t* row = mask.Row(y);
    for (int32_t i = 0; i < rowBytes; ++i) {
      while (row[i] != 0) {
        const int32_t x = 8 * i + leadingZeros[row[i]];
        if (x >= width) break;
        if (ErrorCode error = visit(x, y)) return error;
        const uint8_t bit = static_cast<uint8_t>(0x80u >> (x & 7));
        row[i] = static_cast<uint8_t>(row[i] & ~bit);
      }
    }
    if (ErrorCode error = after(y)) return error;
  }
  return kNoError;
}

}  // namespace contorneum
