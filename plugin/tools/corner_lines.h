// The two straight lines around a corner run (s, e) of a path: the line that
// arrives at anchor s and the line that leaves anchor e. Sharpen Corners
// tests a candidate run against them, measures a selected run with them, and
// replaces a run by the point where they meet. Document space, points.
#pragma once

#include <cstdint>

#include "contorneum/art_types.h"

namespace contorneum {

struct CornerVector {
  double h = 0;
  double v = 0;
};

struct CornerLines {
  CornerVector a;   // point of anchor s
  CornerVector u1;  // unit direction of the arriving line, pointing ahead from a towards the corner
  CornerVector b;   // point of anchor e
  CornerVector u2;  // unit direction of the leaving line, pointing back from b towards the corner
  // How far along each line, from a and b towards the corner, the anchors
  // beyond the run lie: the anchor before s (usually negative) and the one
  // after e.
  double previousAlong1 = 0;
  double nextAlong2 = 0;
};

// Whether a handle lies on its anchor. Float coordinates carry about seven
// digits, so a handle a few units in the last place away from its anchor is
// the same point that was rounded differently, not a direction: the test
// allows 64 of those units of the larger coordinate, and never less than
// 1/10000 point.
bool HandleOnAnchor(RealPoint handle, RealPoint anchor);

// Reads the lines of run (s, e) of the path of count anchors. The arriving
// line's direction comes from the in handle of s or, when that lies on its
// anchor, from the out handle of the anchor before s; the leaving line's from
// the out handle of e or the in handle of the anchor after e. *usable is false
// when a direction has no length, and on an open path when s is anchor 0 or e
// the last anchor: no curve arrives at the first anchor of an open path or
// leaves its last, so the handles there describe no line.
[[nodiscard]] ErrorCode ReadCornerLines(ArtHandle path, int32_t count, bool closed, int32_t s, int32_t e,
                                        CornerLines* lines, bool* usable);

// The sine of the angle between the lines: 0 when parallel (or opposite), 1
// when perpendicular.
double AngleMeasure(const CornerLines& lines);

// Distances of a point from the arriving and the leaving line.
double DistanceFromFirstLine(const CornerLines& lines, CornerVector point);
double DistanceFromSecondLine(const CornerLines& lines, CornerVector point);

// Below this angle measure (sin 1 degree) two lines count as parallel: where
// they meet lies more than 57 times the distance between s and e away from
// the run, which is no corner of it but a point flung across the drawing.
inline constexpr double kParallelSine = 0.017452406437283512;

// Where the lines meet, when that is a corner of the run: the lines are not
// parallel (kParallelSine), the point does not lie back beyond the anchor
// before s along the arriving line nor beyond the anchor after e along the
// leaving line (the path would fold back on itself there), and it is a finite
// float point. False otherwise.
bool CornerPoint(const CornerLines& lines, RealPoint* point);

CornerVector ToCornerVector(RealPoint point);

}  // namespace contorneum
