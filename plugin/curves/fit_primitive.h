// One line or arc piece of a contour with its cubic Bezier. The array of a
// contour lives in the MemHandle of its primitives field, in order along the
// contour: the segmentation creates the pieces, the fitting refines them and
// path emission reads flags and P0 to P3.
#pragma once

#include <cfloat>
#include <cstdint>

#include "contorneum/types.h"

namespace contorneum {

// flags bit 0: the piece is a curve (an arc); clear, a straight line.
inline constexpr uint32_t kCurvePiece = 1;
// flags bit 1: the join with the next piece is smooth; clear, a corner.
inline constexpr uint32_t kSmoothJoin = 2;

// The radius that marks a straight piece: the largest finite float.
inline constexpr float kStraightRadius = FLT_MAX;

struct ArcGeometry {
  float centreX, centreY;
  float radius;      // kStraightRadius for a straight piece
  float arcLength;   // the chord length for a straight piece
  float startAngle;  // tangent directions of travel, radians
  float endAngle;
  float sweep;  // signed, radians; 0 for a straight piece
};

struct FitPrimitive {
  uint32_t flags;
  int32_t first, last;  // vertex indices; on a cyclic outline last may be below first
  float len;            // polygon length from vertex first to vertex last
  ArcGeometry arc;
  RealPoint p0, p1, p2, p3;  // start anchor, its handle, the end's handle, end anchor
};
static_assert(sizeof(FitPrimitive) == 76);

inline bool IsCurve(const FitPrimitive& piece) {
  return (piece.flags & kCurvePiece) != 0;
}
inline bool HasSmoothJoin(const FitPrimitive& piece) {
  return (piece.flags & kSmoothJoin) != 0;
}

}  // namespace contorneum
