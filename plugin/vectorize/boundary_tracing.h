// Boundary tracing: takes the classified work image and gives the
// ContourGraph. Every boundary between pixels of different value (the image's
// border included, since pixels outside read as kPixelOutside) is walked
// once along pixel edges; the corners where a boundary branches, meets a
// third value or two values placed diagonally become junctions, and the
// chains between them become contours with their runs, the values on both
// sides and their signed area. The stage is linear in the image size plus
// the boundary length: a byte scan of the BoundaryMask finds each untraced
// boundary, and each boundary edge is walked exactly once.
#pragma once

#include <cstdint>

#include "frame/stage_progress.h"
#include "graph/contour_graph.h"
#include "raster/offscreen_image.h"

namespace contorneum {

// The stage entry. kUserCanceledError when the user has asked to cancel
// before it starts; kVectorizeError with no work image (no pixels) or when
// the mask cannot be made. Releases what *graph held, makes its lists and
// traces every boundary of work into them. Progress: the mask's set bits
// are the stage's work, reported with progress->Poll after each trace and
// each contour; a cancel seen there ends the stage with kUserCanceledError.
// Host memory errors end the stage with their code; the graph built so far
// stays in *graph until released. A walk longer than the image's edge count
// (which a consistent image never produces) ends with kVectorizeError.
[[nodiscard]] ErrorCode TraceAll(const OffscreenImage& work, ContourGraph* graph, ProgressMeter* progress);

// Traces the boundary network reachable from corner (x, y), whose pixel (x, y)
// has its top edge on an untraced boundary (its bit set in mask). Clears the
// mask bits of the top edges it walks. workCount is the mask's set bits when
// the stage began (for progress).
[[nodiscard]] ErrorCode TraceFrom(const OffscreenImage& work, const OffscreenImage& mask, ContourGraph* graph,
                                  int32_t x, int32_t y, ProgressMeter* progress, int64_t workCount);

}  // namespace contorneum
