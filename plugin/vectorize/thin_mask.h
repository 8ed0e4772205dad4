// The ThinMask of thin-pixel cleanup: a 1-bit image of the work image's size
// whose set bits mark the pixels that are one pixel thin, that is, that
// differ from both vertical neighbours or from both horizontal neighbours.
#pragma once

#include "raster/offscreen_image.h"

namespace contorneum {

// Makes *mask (released first). Vertical test: for 0 < y < h - 1 the pixel
// differs from (x, y - 1) and (x, y + 1); in row 0 from (x, 1); in row h - 1
// from (x, h - 2). Horizontal test likewise on columns, except that in 1-bit
// images the positions just beyond column 0 and column w - 1 count as value
// 0, so an edge pixel must differ from 0 as well. A single-row image has no
// vertical test and a single-column image no horizontal one: there is no
// neighbour to be thin against. Values are compared whole. kVectorizeError
// when the work image has no pixels; errors of the mask's creation as they
// come.
[[nodiscard]] ErrorCode BuildThinMask(const OffscreenImage& work, OffscreenImage* mask);

}  // namespace contorneum
