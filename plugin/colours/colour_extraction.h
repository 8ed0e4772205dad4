// Extract Colors: fills the colour list with the dominant colours of a raster,
// by the vectorization method of the settings. Used by the Vectorize command
// (wanted count 0) and by the Extract Colors tool in palette mode.
#pragma once

#include <cstdint>

#include "contorneum/raster_suites.h"
#include "raster/offscreen_image.h"

namespace contorneum {

// Replaces the colour list: Black & White leaves it empty (0); Colors
// clusters the raster halved in both directions into at most the wanted count
// (0 and anything above 50 give 50, 1 gives 2); Mask Path gives the border
// average and then white or black, whichever contrasts. Returns the first
// failure; the images are freed on every path.
[[nodiscard]] ErrorCode ExtractColors(ArtHandle raster, int32_t wantedCount);

// Clusters the colours of a 32- or 16-bit image into a new colour list of at
// most wantedCount colours, showing progress; the user's cancel ends the
// search early and keeps the colours found. kVectorizeError for another
// depth, kTooFewColorsError for an image of fewer than two colours. On
// failure no list is left behind.
[[nodiscard]] ErrorCode ClusterColours(const OffscreenImage& image, int32_t wantedCount);

// The contrasting second colour of Mask Path: white unless the border colour
// is light (its weighted sum 30 R + 59 G + 11 B above 3276700).
PixelColor MaskContrastColour(const PixelColor& border);

}  // namespace contorneum
