// The circle through three points, as the arc geometry of a piece that runs
// from the first point through the second to the third.
#pragma once

#include "curves/curve_geometry.h"
#include "curves/fit_primitive.h"

namespace contorneum {

// Points closer than this give no circle (pixels).
inline constexpr double kMinCircleChord = 0.01;
// Chords closer to parallel than this sine give no circle.
inline constexpr double kMinCircleSine = 1e-8;
// Radii outside this range give no circle (pixels).
inline constexpr double kMinCircleRadius = 0.1;
inline constexpr double kMaxCircleRadius = 1e10;

// Fills arc with the circle through p1, p2 (the middle one) and p3: centre,
// radius, sweep (p1 to p2 plus p2 to p3), arc length and the tangent
// directions at p1 and p3, and returns true. With no circle it fills the
// straight geometry from p1 to p3 (centre untouched) and returns false.
bool CircleThroughPoints(Point2 p1, Point2 p2, Point2 p3, ArcGeometry* arc);

// The straight geometry from a to b: both tangents along b - a, arc length
// |b - a|, sweep 0, radius kStraightRadius; the centre is left as it was.
void SetStraightGeometry(Point2 a, Point2 b, ArcGeometry* arc);

}  // namespace contorneum
