/*
 * Finds the point where two stretches of a path would meet if the curves before anchor s and after
 * anchor e ran on straight. ReadCornerLines reads the anchors and their outer neighbours and
 * stores one line per side; the measuring functions and CornerPoint then work on that result
 * alone, so they need a call that set *usable.
 */
#include "tools/corner_lines.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "frame/host_suites.h"

namespace contorneum {

namespace {

constexpr double kOnAnchorMinimum = 1e-4;             // points
constexpr double kOnAnchorRelative = 64.0 / 8388608;  // 64 units of the last place of a float (2^-23)

// For unit vectors this is the sine of the angle from a to b, 0 when they are parallel.
double Cross(CornerVector a, CornerVector b) {
  return a.h * b.v - a.v * b.h;
}

double Dot(CornerVector a, CornerVector b) {
  return a.h * b.h + a.v * b.v;
}

CornerVector Difference(CornerVector a, CornerVector b) {
  return CornerVector{a.h - b.h, a.v - b.v};
}

ErrorCode ReadSegment(ArtHandle path, int32_t index, PathSegment* segment) {
  return suites::Path()->GetPathSegments(path, static_cast<int16_t>(index), 1, segment);
}

// The unit vector from `from` to `to`; false when they are the same point.
bool UnitDirection(RealPoint from, RealPoint to, CornerVector* direction) {
  if (HandleOnAnchor(from, to)) return false;
  const double dh = static_cast<double>(to.h) - from.h;
  const double dv = static_cast<double>(to.v) - from.v;
  const double length = std::hypot(dh, dv);
  // Written as a negation so that a NaN length is refused as well as zero.
  if (!(length > 0) || !std::isfinite(length)) return false;
  *direction = CornerVector{dh / length, dv / length};
  return true;
}

}  // namespace

CornerVector ToCornerVector(RealPoint point) {
  return CornerVector{point.h, point.v};
}

bool HandleOnAnchor(RealPoint handle, RealPoint anchor) {
  // The limit grows with the anchor's larger coordinate, as float spacing does: at 1000 it is
  // about 0.0076 points, while below about 13 the minimum of 0.0001 applies.
  const double scale =
      std::max(std::fabs(static_cast<double>(anchor.h)), std::fabs(static_cast<double>(anchor.v)));
  const double limit = std::max(kOnAnchorMinimum, scale * kOnAnchorRelative);
  const double dh = static_cast<double>(handle.h) - anchor.h;
  const double dv = static_cast<double>(handle.v) - anchor.v;
  return std::hypot(dh, dv) <= limit;
}

ErrorCode ReadCornerLines(ArtHandle path, int32_t count, bool closed, int32_t s, int32_t e,
                          CornerLines* lines, bool* usable) {
  *usable = false;
  if (count < 2 || s < 0 || s >= count || e < 0 || e >= count) return kNoError;
  // On an open path s needs an anchor before it and e one after it; a closed path wraps round
  // instead.
  if (!closed && (s == 0 || e == count - 1)) return kNoError;
  PathSegment start{};
  PathSegment end{};
  if (ErrorCode error = ReadSegment(path, s, &start)) return error;
  if (ErrorCode error = ReadSegment(path, e, &end)) return error;

  PathSegment previous{};
  PathSegment next{};
  if (ErrorCode error = ReadSegment(path, s > 0 ? s - 1 : count - 1, &previous)) return error;
  if (ErrorCode error = ReadSegment(path, e < count - 1 ? e + 1 : 0, &next)) return error;
  // A handle lying on its anchor gives no direction, so the curve's other handle supplies the
  // tangent.
  const RealPoint behind = HandleOnAnchor(start.in, start.p) ? previous.out : start.in;
  const RealPoint ahead = HandleOnAnchor(end.out, end.p) ? next.in : end.out;
  CornerLines found;
  found.a = ToCornerVector(start.p);
  found.b = ToCornerVector(end.p);
  // Both directions point into the corner: u1 forwards along the path, u2 backwards from the far
  // side.
  if (!UnitDirection(behind, start.p, &found.u1) || !UnitDirection(ahead, end.p, &found.u2)) return kNoError;
  // Signed distance from a along u1, usually negative: a previous anchor 10 points straight behind
  // gives -10.
  found.previousAlong1 = Dot(Difference(ToCornerVector(previous.p), found.a), found.u1);
  found.nextAlong2 = Dot(Difference(ToCornerVector(next.p), found.b), found.u2);
  *lines = found;
  *usable = true;
  return kNoError;
}

// The sine's size cannot tell an angle from its supplement: 30 and 150 degrees both give 0.5.
double AngleMeasure(const CornerLines& lines) {
  return std::fabs(Cross(lines.u1, lines.u2));
}

double DistanceFromFirstLine(const CornerLines& lines, CornerVector point) {
  return std::fabs((point.h - lines.a.h) * lines.u1.v - (point.v - lines.a.v) * lines.u1.h);
}

double DistanceFromSecondLine(const CornerLines& lines, CornerVector point) {
  return std::fabs((point.h - lines.b.h) * lines.u2.v - (point.v - lines.b.v) * lines.u2.h);
}

// With a (0,0), u1 (1,0), b (10,10) and u2 (0,-1), cross is -1, t1 and t2 are both 10, and the
// point is (10,0).
bool CornerPoint(const CornerLines& lines, RealPoint* point) {
  const double cross = Cross(lines.u1, lines.u2);
  if (!(std::fabs(cross) >= kParallelSine)) return false;
  const CornerVector d{lines.b.h - lines.a.h, lines.b.v - lines.a.v};
  // a + t1 u1 = b + t2 u2.
  const double t1 = Cross(d, lines.u2) / cross;
  const double t2 = Cross(d, lines.u1) / cross;
  // The crossing may lie behind an anchor, but not as far back as its outer neighbour: with
  // previousAlong1 at -10, t1 = -4 passes and -10 fails.
  if (!(t1 > lines.previousAlong1) || !(t2 > lines.nextAlong2)) return false;
  const double h = lines.a.h + t1 * lines.u1.h;
  const double v = lines.a.v + t1 * lines.u1.v;
  constexpr double kFloatMax = std::numeric_limits<float>::max();
  // Checked before the casts, because converting a double beyond float's range is undefined.
  if (!(std::fabs(h) <= kFloatMax) || !(std::fabs(v) <= kFloatMax)) return false;
  *point = RealPoint{static_cast<float>(h), static_cast<float>(v)};
  return true;
}

}  // namespace contorneum
