// Windows and OS/2 bitmaps (BMP): 1, 4 and 8 bits with a palette, 16, 24 and
// 32 bits, uncompressed or with bit fields, bottom-up or top-down.
//
// Palette images become 1-bit grey when the palette is exactly black and
// white (in either order; black becomes the raster's 1), 8-bit grey when
// every entry is grey, else RGB; an index past the palette reads as black.
// Direct colour becomes RGB. The fourth byte of a 32-bit pixel is alpha only
// when the header gives an alpha mask; then it is composited over white. The
// header's pixels per metre are the resolution. Run-length compressed
// bitmaps are refused.
#ifndef CONTORNEUM_HOST_FORMATS_BMP_READER_H
#define CONTORNEUM_HOST_FORMATS_BMP_READER_H

#include <cstdint>
#include <span>

#include "formats/raster_image.h"

namespace contorneum::host {

// True when bytes start with "BM".
bool HasBmpSignature(std::span<const uint8_t> bytes);

// Decodes a whole BMP file held in bytes.
[[nodiscard]] StatusOr<RasterImage> ReadBmp(std::span<const uint8_t> bytes, const RasterReadOptions& options);

}  // namespace contorneum::host

#endif
