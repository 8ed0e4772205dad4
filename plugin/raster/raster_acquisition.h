// Raster acquisition and sampling: raster art of the document read into an
// offscreen image, an image written back into a raster (the preview's
// temporary copy), and the two samplings that colour extraction uses.
//
// Channel placement of the transfers, by the raster's colour space:
//   grey: the image has the raster's depth, one byte per pixel (1 bit packed);
//         8-bit samples are inverted after reading when the raster's
//         kRasterInvertedFlag is set, 1-bit ones never are;
//   RGB:  a 32-bit image, red at byte 2, green 1, blue 0 (fourth byte 0);
//   CMYK: a 32-bit image, cyan to black at bytes 0 to 3, converted by the
//         host to alpha, red, green, blue and each pixel's bytes then
//         reversed, so that the pixel reads as an RGB pixel.
#pragma once

#include "contorneum/message.h"
#include "raster/offscreen_image.h"

namespace contorneum {

// Stores the art and reads its raster description, art bounds, raster
// bounding box and matrix into the image, and computes the inverse matrix.
// Host errors are returned unchanged (a singular matrix: kBadParameterError).
[[nodiscard]] ErrorCode DescribeRaster(ArtHandle raster, OffscreenImage* image);

// Creates the described image's pixels for rect (the raster's pixel space)
// and fills them from its raster by the placement above. kRasterBitsError or
// kRasterTypeError for a raster the image cannot hold, host errors
// unchanged; on any failure the image holds no pixels.
[[nodiscard]] ErrorCode ReadRasterPixels(OffscreenImage* image, const PixelRect& rect);

// Copies the image's pixels into rect of its raster (the reverse placement).
// kOffscreenImageError without pixels or raster art; kRasterBitsError when
// the depths do not fit (grey: equal; RGB: image 32, raster 24; CMYK: 32 and
// 32); kRasterTypeError for another colour space. The image is not changed.
[[nodiscard]] ErrorCode WriteRasterPixels(const OffscreenImage& image, const PixelRect& rect);

// The mean colour of the image's border (kind 0). With w = width - 1 and
// h = height - 1, rows 0 and h - 1 are sampled at x = 0 .. w - 1 and columns
// 0 and w - 1 at y = 0 .. h - 1: the far sides one pixel inside the edge, which
// extraction's colours are tuned to. Every position sampled counts, with or
// without a colour; an image with no samples gives black.
[[nodiscard]] ErrorCode BorderAverage(const OffscreenImage& image, PixelColor* average);

// The pixel (x, y) of the raster under a document point; false when it lies
// outside the raster's pixel bounds (or the point maps nowhere sensible).
[[nodiscard]] bool RasterPixelUnder(const OffscreenImage& image, RealPoint point, int32_t* x, int32_t* y);

}  // namespace contorneum
