// Outline polygon: takes a contour's chain of axis-parallel runs (a
// staircase along pixel edges) and gives the polygon of OutlinePoints that
// follows the shape of the border: long runs keep their corners, one-pixel
// steps are replaced by points in the middle of the step, so that diagonal and
// curved borders become straight or smoothly bending chains. A second pass
// drops vertices that lie almost on the line between their neighbours.
#pragma once

#include <cstdint>

#include "curves/chunked_record_list.h"
#include "curves/outline_point.h"
#include "graph/contour_graph.h"

namespace contorneum {

// Vertices the polygon lists grow by.
inline constexpr int32_t kOutlineChunk = 64;
// A run longer than this many steps keeps its corners.
inline constexpr int32_t kLongRun = 2;
// Vertices nearer than this to the line between their neighbours go (pixels).
inline constexpr double kCollinearDistance = 0.1;
// Vertices nearer than this count as the same point (pixels).
inline constexpr double kSamePoint = 1e-8;

// The staircase reduction of the runs runs[0 .. count-1] (run 0 is the start
// corner), appended to points with len and weight 0.
[[nodiscard]] ErrorCode ReduceStaircase(const Run* runs, int32_t count, bool cyclic,
                                        ChunkedRecordList<OutlinePoint>* points);

// Appends the vertices of in[0 .. count-1] that survive the near-collinear
// test to out; count must be above 3. An open outline keeps its first and
// last vertex exactly where they were.
[[nodiscard]] ErrorCode RemoveNearCollinear(const OutlinePoint* in, int32_t count, bool cyclic,
                                            ChunkedRecordList<OutlinePoint>* out);

// Whether the contour is cyclic: a closed loop (start junction = end
// junction) at a junction that lists at most two contour ends.
[[nodiscard]] ErrorCode IsCyclicContour(const Contour& contour, bool* cyclic);

// Builds the contour's outline polygon from its runs, releases the runs (the
// runs field becomes 0) and stores the polygon in its points field, releasing
// any list it had. A polygon of fewer than two distinct points is not kept
// (points 0). kVectorizeError when the contour has no runs; on a memory error
// the runs are released all the same and no point list is stored.
[[nodiscard]] ErrorCode BuildOutlinePolygon(MemHandle contour);

// Rewrites the contour's point list without its near-collinear vertices (only
// when it has more than 3); a list reduced to fewer than two distinct points
// is released (points 0).
[[nodiscard]] ErrorCode RemoveNearCollinearVertices(MemHandle contour);

}  // namespace contorneum
