// PNG through libpng.
//
// 1-bit grey becomes a 1-bit grey raster (bits inverted to its 1-is-black
// convention); 2-, 4-, 8- and 16-bit grey become 8-bit grey; palette, RGB and
// 16-bit RGB become RGB; an alpha channel or a transparent colour (tRNS) is
// composited over white, so 1-bit grey with a transparent colour becomes 8-bit
// grey. Samples are taken as they are, without gamma correction. The pHYs
// chunk, when it gives metres, is the resolution.
#ifndef CONTORNEUM_HOST_FORMATS_PNG_READER_H
#define CONTORNEUM_HOST_FORMATS_PNG_READER_H

#include <cstdint>
#include <span>

#include "formats/raster_image.h"

namespace contorneum::host {

// True when bytes start with the PNG signature.
bool HasPngSignature(std::span<const uint8_t> bytes);

// Decodes a whole PNG file held in bytes.
[[nodiscard]] StatusOr<RasterImage> ReadPng(std::span<const uint8_t> bytes, const RasterReadOptions& options);

}  // namespace contorneum::host

#endif
