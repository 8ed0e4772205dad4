// Raster art as 8-bit RGBA, the form the PNG and cairo writers start from.
// The format is looked at once per row, never per pixel.
#ifndef CONTORNEUM_HOST_FORMATS_RASTER_RGBA_H
#define CONTORNEUM_HOST_FORMATS_RASTER_RGBA_H

#include <cstdint>

#include "document/raster_art.h"

namespace contorneum::host {

// Writes row rowIndex of raster as Width() pixels of red, green, blue, alpha
// (straight, not premultiplied; 255 without an alpha channel) into rgba.
// 1-bit grey is ink (1 black); 8-bit grey is luminance unless the inverted
// flag is set; CMYK is ink, converted as (1 - c)(1 - k).
void RasterRowToRgba(const RasterArt& raster, int32_t rowIndex, uint8_t* rgba);

}  // namespace contorneum::host

#endif
