// The last step of the fitting: every curve is held within the tolerance of
// the outline polygon it was fitted to. The passes before it place anchors
// and handles by rules (sampled handles merged into one cubic, the tangent
// pass's projections, the junctions' averages) that do not look at the
// polygon between the anchors, and left curves up to 1.35 tolerances off it
// (measured over traced blobs, glyph-like strokes and discs). A curve found
// farther off gets new handles fitted to the polygon by least squares, along
// its own tangents or, at a corner, along the polygon's, so that its anchors,
// its joins and its neighbours stay as they are. A curve that no handles
// bring within the tolerance is cut in two at a vertex of its polygon, the
// halves meeting smoothly there.
#pragma once

#include "curves/fit_primitive.h"
#include "curves/outline_sampling.h"

namespace contorneum {

// The largest distance of the piece's cubic (sampled at 49 points; a
// straight piece as its chord) from the polygon sides of its vertex range,
// with two sides more on either side.
double LargestDistanceFromOutline(const Outline& outline, const FitPrimitive& piece);

// Which ends of a piece may take a new tangent: corners, and the ends of an
// open contour. A smooth join keeps its tangent, shared with the neighbour.
struct FreeEnds {
  bool start, end;
};

// Refits the handles of a curve piece that leaves the outline by more than
// the tolerance; straight pieces and curves within it are untouched.
// Returns the curve's largest distance afterwards (0 for a straight piece).
double HoldPieceWithinTolerance(const Outline& outline, double tolerance, FreeEnds free, FitPrimitive* piece);

// Every piece of the contour, when it has a primitive list (the frame's
// exact pieces are left alone). Returns 0 or a memory error.
[[nodiscard]] ErrorCode HoldContourWithinTolerance(MemHandle contour, double tolerance);

}  // namespace contorneum
