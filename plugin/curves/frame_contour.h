// Contours on the image's frame (the outside on one side) are straight along
// the border and turn only at the image's corners. They skip the staircase
// reduction and the segmentation, which would cut those corners (a short run
// beside a corner becomes a diagonal) and leave pixels of the border inside
// no path: each run becomes one straight piece, corner to corner, exactly on
// the frame.
#pragma once

#include "graph/contour_graph.h"

namespace contorneum {

bool IsFrameContour(const Contour& contour);

// Replaces the contour's runs by its outline points (the run corners) and
// its primitives by one straight piece per run, every join a corner. The
// runs are released on every path, as the outline polygon does.
[[nodiscard]] ErrorCode FitFrameContour(MemHandle contour);

}  // namespace contorneum
