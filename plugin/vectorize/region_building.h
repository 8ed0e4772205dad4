// Region building: takes the raw ContourGraph of tracing and gives the
// regions that become paths. Closed specks below Ignore Dust are deleted,
// junctions that only two contours share are dissolved and the two contours
// joined into one, and the faces of the planar graph are walked: each closed
// walk is a Region of one pixel value with a signed area (positive for an
// outer boundary, negative for the boundary of a hole), kept or dropped by
// Ignore Dust and the nested-areas setting. Afterwards every contour's left
// and right region fields name the kept region on that side, or 0. The stage
// reports its face walks and polls cancel through the meter it is given.
#pragma once

#include <cstdint>

#include "frame/stage_progress.h"
#include "graph/contour_graph.h"

namespace contorneum {

struct RegionSettings {
  int32_t minimumSurface;  // Ignore Dust, square pixels
  int32_t method;          // VectorizeMethod
  int32_t nested;          // 1 Trap (hole walks kept), 0 Overlap (dropped)
};

// The stage entry (emission calls it too when it finds no region list).
// With a progress meter it reports and polls cancel at most every
// kProgressIntervalMs, and answers kUserCanceledError after a cancel, the
// graph left as whole as on any failure; without one it never polls.
// kVectorizeError with no junction or contour list, and when a face walk
// meets a junction with no next contour before it closes or finds a contour
// whose values do not match its face (neither happens on a graph that
// tracing made); kOutOfMemoryError or the host's code when memory fails. The
// graph is left to its owner on every path.
[[nodiscard]] ErrorCode BuildRegions(ContourGraph* graph, const RegionSettings& settings,
                                     ProgressMeter* progress = nullptr);

// Removes the contour from its start and end junctions' entries, from the
// regions on its sides and from the contour list, and disposes of it with
// its runs, points and primitives.
[[nodiscard]] ErrorCode DeleteContour(ContourGraph* graph, MemHandle contour);

}  // namespace contorneum
