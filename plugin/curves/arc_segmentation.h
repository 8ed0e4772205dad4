// Line and arc segmentation: takes a contour's outline polygon and cuts it
// into a chain of pieces, each a straight line or a circular arc that stays
// within the tolerance of the polygon, and gives each piece its first cubic
// control points. Pieces grow greedily from the end of the previous one: as a
// line first, then along the circle through the piece's start, middle and
// end, and are finally trimmed back where the polygon hooks or where the fit
// near the end is poor.
#pragma once

#include <cstdint>

#include "curves/chunked_record_list.h"
#include "curves/fit_primitive.h"
#include "curves/outline_sampling.h"

namespace contorneum {

// Pieces the primitive list grows by.
inline constexpr int32_t kPrimitiveChunk = 32;

// Rules of the segmentation's arc check and line scan (fixed by the method,
// not tuned here). Arcs of this radius or more (pixels) become straight
// pieces.
inline constexpr double kMaxArcRadius = 20000;
// Arcs sweeping at most one degree (in radians, to 15 digits as the rule
// writes it; pi / 180 differs in the last bits) become straight pieces.
inline constexpr double kMinArcSweep = 0.017453292519943;
// A change of direction of more than half a degree (radians, likewise) makes
// the initial line check a new candidate end.
inline constexpr double kDirectionScanStep = 0.008726646259972;

// Cuts the outline (whose len and weight are computed) into pieces, appended
// to pieces from vertex 0 up to the stop index. Returns the first memory error.
// A cyclic outline that a single piece covers gets no pieces: the caller then
// stores no list.
[[nodiscard]] ErrorCode SegmentOutline(const Outline& outline, double tolerance,
                                       ChunkedRecordList<FitPrimitive>* pieces);

// The contour-level step: reads the contour's vertex list (its points
// handle), computes len and weight, and stores the new primitive list in
// *primitives (0 when none is built: no vertex list, fewer than 3 vertices on
// a cyclic or 2 on an open outline, or a cyclic outline of one piece). On a
// memory error nothing is stored.
[[nodiscard]] ErrorCode SegmentContourOutline(MemHandle points, bool cyclic, double tolerance,
                                              MemHandle* primitives);

}  // namespace contorneum
