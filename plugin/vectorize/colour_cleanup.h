// Colour cleanup, the two passes that run before tracing with the "Colors"
// method: they take the palettised work image as classification left it
// (full of one-pixel-thin lines, specks and small islands where colours meet)
// and give it back repainted in place.
//   Thin-pixel cleanup: each pixel one pixel thin (ThinMask) takes the value
//   of its stable neighbour (up, right, down, left; one whose own bit is
//   already clear) whose colour is nearest to its own.
//   Small-region absorption: each region whose outer contour encloses fewer
//   square pixels than Ignore Dust is repainted, holes included, with the
//   neighbouring value whose colour is nearest to its own.
// Both report progress and poll the user's cancel through the meter, at most
// every 250 milliseconds.
#pragma once

#include <cstdint>

#include "frame/stage_progress.h"
#include "raster/offscreen_image.h"

namespace contorneum {

// Thin-pixel cleanup of work (1, 4 or 8 bits with a palette). *count is the
// number of recoloured pixels. kUserCanceledError when cancel is requested on
// entry or when a poll finds a cancel; kVectorizeError without pixels. Each pixel is examined
// once: the mask is built once, so pixels that become thin through a
// recolouring stay as they are. Colour distances are squared differences
// over the three 16-bit channels, summed in 64 bits.
[[nodiscard]] ErrorCode CleanThinPixels(const OffscreenImage& work, ProgressMeter* progress, int32_t* count);

// Small-region absorption of work with Ignore Dust minimumSurface (nothing
// below 2). kUserCanceledError on entry or when a poll finds a cancel;
// kVectorizeError without pixels, or when a contour walk exceeds the image's
// edge count; memory errors as they come. A small region that borders only
// the image's outside has no replacement and stays.
[[nodiscard]] ErrorCode AbsorbSmallRegions(const OffscreenImage& work, int32_t minimumSurface,
                                           ProgressMeter* progress);

// One trace and, if small, one repaint: walks the contour of the region that
// holds pixel (x, y) (whose top edge is marked in boundaryMask) with the
// region on the right, clearing the mask bits of the top edges it walks; a
// region whose enclosed area is above 0 and below minimumSurface is filled
// with its replacement and the filled pixels' bits are cleared, as are those
// of the pixels below it that already hold the replacement.
[[nodiscard]] ErrorCode AbsorbAt(int32_t x, int32_t y, const OffscreenImage& work,
                                 const OffscreenImage& boundaryMask, int32_t minimumSurface);

}  // namespace contorneum
