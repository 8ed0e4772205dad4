// Raster art encoded as a PNG file in memory, for embedding in SVG: grey stays
// grey (1-bit as 1-bit), RGB and CMYK become RGB, alpha is kept.
#ifndef CONTORNEUM_HOST_FORMATS_PNG_WRITER_H
#define CONTORNEUM_HOST_FORMATS_PNG_WRITER_H

#include <cstdint>
#include <vector>

#include "document/raster_art.h"
#include "services/status.h"

namespace contorneum::host {

// The PNG bytes of raster; a failure for a raster without pixels or when the
// encoder fails.
[[nodiscard]] StatusOr<std::vector<uint8_t>> EncodePng(const RasterArt& raster);

}  // namespace contorneum::host

#endif
