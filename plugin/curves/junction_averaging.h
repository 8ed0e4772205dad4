// Junction averaging: takes the fitted contours of the graph and moves the
// ends of all contours that meet at one junction to a single point, the
// average of their end anchors weighted by the arc length of the end pieces,
// so that neighbouring regions share their border exactly. A junction on the
// image's frame stays on it: it slides along the frame to where the inner
// ends' tangents cross it, and one at a corner of the image stays put.
#pragma once

#include "graph/contour_graph.h"

namespace contorneum {

// End pieces shorter than this (pixels) weigh as much as one this long.
inline constexpr double kMinEndWeight = 1.0;
// Below this total weight (2^-23) the ends stay where they are.
inline constexpr double kMinTotalEndWeight = 1.1920929e-7;

// Averages the contour ends listed by one junction; contours without a
// primitive list take no part. Every end that took part gets the same point,
// bit for bit. Handles are not moved. At a junction on the frame, the inner
// ends' outline polygons end where the junction slid to.
[[nodiscard]] ErrorCode AverageJunctionEnds(MemHandle junction);

// AverageJunctionEnds over every junction of the list.
[[nodiscard]] ErrorCode AverageAllJunctions(MemHandle junctionList);

}  // namespace contorneum
