// JPEG through libjpeg-turbo.
//
// Grey JPEGs become 8-bit grey rasters, YCbCr and RGB ones RGB, CMYK and YCCK
// ones CMYK with 255 as full ink. A CMYK JPEG with an APP14 marker stores its
// samples inverted (0 is full ink), as the programs that write such markers
// do; those are inverted back. JFIF densities in dots per inch or per
// centimetre are the resolution. A file that ends before its image does is an
// error, not an image padded with grey.
#ifndef CONTORNEUM_HOST_FORMATS_JPEG_READER_H
#define CONTORNEUM_HOST_FORMATS_JPEG_READER_H

#include <cstdint>
#include <span>

#include "formats/raster_image.h"

namespace contorneum::host {

// True when bytes start with a JPEG start-of-image marker.
bool HasJpegSignature(std::span<const uint8_t> bytes);

// Decodes a whole JPEG file held in bytes.
[[nodiscard]] StatusOr<RasterImage> ReadJpeg(std::span<const uint8_t> bytes,
                                             const RasterReadOptions& options);

}  // namespace contorneum::host

#endif
