/*
 * Fits a straight line through selected path anchors and measures points against it.
 * FitSelectedLine walks the selection twice: first for the extreme anchors, whose chord gives a
 * starting frame, then to feed points into sums kept in that frame, from which FitSums solves the
 * line. The steps share one AlignLine, so StartSums must come before any feeding, and the line's
 * point must be set by then too. The remaining functions supply the vector geometry and read the
 * alignment settings.
 */
#include "tools/align_line.h"

#include <cmath>

#include "frame/host_suites.h"
#include "frame/plugin_globals.h"
#include "tools/angle_units.h"
#include "tools/art_filters.h"
#include "tools/art_walk.h"
#include "tools/path_walks.h"
#include "tools/selection_bits.h"

namespace contorneum {

namespace {

// Exact comparison, with no tolerance: a handle counts as retracted only when it has its anchor's
// very coordinates.
bool SamePoint(RealPoint a, RealPoint b) {
  return a.h == b.h && a.v == b.v;
}

// What a walk over the selection does with each path.
enum class FeedMode { kExtremes, kPoints };

// Handed through WalkPaths as an untyped pointer, so FeedPath must be given exactly this type.
struct FeedContext {
  AlignLine* line;
  FeedMode mode;
};

// The first anchor seeds all four extremes, so anchorCount must be 0 when a walk begins.
void NoteExtremes(AlignLine* line, AlignVector p) {
  if (line->anchorCount == 0) {
    line->leftmost = line->rightmost = line->lowest = line->highest = p;
  } else {
    if (p.x < line->leftmost.x) line->leftmost = p;
    if (p.x > line->rightmost.x) line->rightmost = p;
    if (p.y < line->lowest.y) line->lowest = p;
    if (p.y > line->highest.y) line->highest = p;
  }
  ++line->anchorCount;
}

// Walks the anchors in order, anchor 0 preceded by the last on a closed path:
// the curve arriving at an anchor, then the anchor.
ErrorCode FeedPath(ArtHandle path, void* data) {
  const FeedContext& context = *static_cast<FeedContext*>(data);
  SelectionBitsBlock bits;
  if (ErrorCode error = bits.Read(path)) return error;
  const int16_t count = bits.size();
  if (count <= 0) return kNoError;
  bool closed = false;
  if (ErrorCode error = suites::Path()->GetPathClosed(path, &closed)) return error;
  const PathSuite& paths = *suites::Path();
  auto selected = [&](int i) { return (bits[i] & kBitAnchor) != 0; };
  PathSegment previous{};
  int previousIndex = -1;  // the anchor `previous` holds
  for (int i = 0; i < count; ++i) {
    // Skipped anchors are not fetched, so `previous` may lag behind; previousIndex tells which
    // anchor it really holds.
    if (!selected(i)) continue;
    PathSegment segment{};
    if (ErrorCode error = paths.GetPathSegments(path, static_cast<int16_t>(i), 1, &segment)) return error;
    const AlignVector p = ToAlignVector(segment.p);
    // Extremes come from anchors alone; the points along curves are left to the second walk.
    if (context.mode == FeedMode::kExtremes) {
      NoteExtremes(context.line, p);
      continue;
    }
    // On a closed path of 4 anchors, anchor 0 follows anchor 3; on an open one it has no
    // predecessor. The `before != i` test below keeps a closed path of one anchor from forming a
    // curve with itself.
    const int before = i > 0 ? i - 1 : (closed ? count - 1 : -1);
    if (before >= 0 && before != i && selected(before)) {
      // Needed for anchor 0 of a closed path; at later anchors a selected predecessor was held by
      // the previous pass.
      if (previousIndex != before) {
        if (ErrorCode error = paths.GetPathSegments(path, static_cast<int16_t>(before), 1, &previous))
          return error;
      }
      if (CurveIsBent(previous, segment)) {
        const AlignVector p0 = ToAlignVector(previous.p);
        const AlignVector c1 = ToAlignVector(previous.out);
        const AlignVector c2 = ToAlignVector(segment.in);
        FeedPoint(context.line, CurveThird(p0, c1, c2, p));
        FeedPoint(context.line, CurveTwoThirds(p0, c1, c2, p));
      }
    }
    FeedPoint(context.line, p);
    previous = segment;
    previousIndex = i;
  }
  return kNoError;
}

ErrorCode WalkSelection(ArtHandle root, FeedContext* context) {
  return WalkPaths(root, PathScope::kSelection, FeedPath, context);
}

}  // namespace

double Length(AlignVector a) {
  return std::hypot(a.x, a.y);
}

bool IsFinite(AlignVector a) {
  return std::isfinite(a.x) && std::isfinite(a.y);
}

// Points to the left of the direction are negative: for a line along (1, 0), a point 2 above it
// gives -2. FeedPoint and FitSums rely on the same sign.
double AcrossLine(const AlignLine& line, AlignVector p) {
  return Cross(p - line.point, line.direction);
}

double DistanceFromLine(const AlignLine& line, AlignVector p) {
  return std::fabs(AcrossLine(line, p));
}

// The across axis is (u.y, -u.x), and t steps along it are taken back. With the line through (0,
// 0) along (1, 0), the point (3, 2) has t = -2 and lands on (3, 0).
AlignVector ProjectOntoLine(const AlignLine& line, AlignVector p) {
  const double t = AcrossLine(line, p);
  return {p.x - line.direction.y * t, p.y + line.direction.x * t};
}

// Bernstein weights at t = 1/3, which add up to 27; CurveTwoThirds uses them mirrored.
AlignVector CurveThird(AlignVector p0, AlignVector c1, AlignVector c2, AlignVector p3) {
  return (1.0 / 27.0) * (8.0 * p0 + 12.0 * c1 + 6.0 * c2 + p3);
}

AlignVector CurveTwoThirds(AlignVector p0, AlignVector c1, AlignVector c2, AlignVector p3) {
  return (1.0 / 27.0) * (p0 + 6.0 * c1 + 12.0 * c2 + 8.0 * p3);
}

// Tests the handles, not the shape: handles drawn out along the chord still count as bent.
bool CurveIsBent(const PathSegment& from, const PathSegment& to) {
  return !SamePoint(from.out, from.p) || !SamePoint(to.in, to.p);
}

// Leaves line->point alone; the caller sets it before feeding, since `farthest` is measured from
// there and not from origin.
void StartSums(AlignLine* line, AlignVector origin, AlignVector direction) {
  line->origin = origin;
  line->direction = direction;
  line->count = 0;
  line->sumAlong = line->sumAcross = line->sumAlong2 = line->sumAlongAcross = 0;
  line->farthest = 0;
}

void FeedPoint(AlignLine* line, AlignVector p) {
  const AlignVector d = p - line->origin;
  const AlignVector u = line->direction;
  const double along = d.x * u.x + d.y * u.y;
  const double across = d.x * u.y - d.y * u.x;
  ++line->count;
  line->sumAlong += along;
  line->sumAcross += across;
  line->sumAlong2 += along * along;
  line->sumAlongAcross += along * across;
  const double distance = DistanceFromLine(*line, p);
  if (distance > line->farthest) line->farthest = distance;
}

// Solves across = slope * along + offset. Points (0, 0), (1, 1), (2, 2) in the frame give det = 3
// * 5 - 3 * 3 = 6, slope 1 and offset 0.
bool FitSums(AlignLine* line, AlignVector p1, AlignVector p2) {
  if (line->count < 2) return false;
  const double n = line->count;
  const double det = n * line->sumAlong2 - line->sumAlong * line->sumAlong;
  // The negated comparison also turns away a NaN determinant, as do the length tests further on.
  if (!(std::fabs(det) >= kAlignDegenerate)) return false;
  const double slope = (n * line->sumAlongAcross - line->sumAlong * line->sumAcross) / det;
  const double offset = (line->sumAcross * line->sumAlong2 - line->sumAlong * line->sumAlongAcross) / det;
  const AlignVector u = line->direction;
  // Keeps the point's along coordinate and replaces its across coordinate with the fitted one,
  // then maps back to document space.
  auto project = [&](AlignVector p) {
    const AlignVector d = p - line->origin;
    const double a = d.x * u.x + d.y * u.y;
    const double c = slope * a + offset;
    return line->origin + AlignVector{a * u.x + c * u.y, a * u.y - c * u.x};
  };
  const AlignVector q1 = project(p1);
  const AlignVector q2 = project(p2);
  const double length = Length(q2 - q1);
  if (!(length > kAlignDegenerate) || !std::isfinite(length) || !IsFinite(q1)) return false;
  line->point = q1;
  // The sums still belong to the old direction, and `farthest` to the old line; call StartSums
  // before feeding again or taking a mean.
  line->direction = (1.0 / length) * (q2 - q1);
  return true;
}

// Slides the line sideways without turning it. With sumAcross 6 over 3 points and direction (1,
// 0), c = 2 and the point becomes origin + (0, -2).
bool MeanAcrossLine(AlignLine* line) {
  if (line->count < 2) return false;
  const double c = line->sumAcross / line->count;
  const AlignVector u = line->direction;
  const AlignVector point = line->origin + AlignVector{c * u.y, -c * u.x};
  if (!IsFinite(point)) return false;
  line->point = point;
  return true;
}

ErrorCode FeedSelectedPoints(ArtHandle root, AlignLine* line) {
  FeedContext context{line, FeedMode::kPoints};
  return WalkSelection(root, &context);
}

ErrorCode FitSelectedLine(ArtHandle root, AlignLine* line, bool* fitted) {
  *fitted = false;
  *line = AlignLine{};
  FeedContext context{line, FeedMode::kExtremes};
  if (ErrorCode error = WalkSelection(root, &context)) return error;
  if (line->anchorCount < 2) return kNoError;
  // Using the longer extent keeps the chord well defined: a selection 10 wide and 30 high runs
  // from lowest to highest. Equal extents take leftmost to rightmost.
  const bool tall = line->rightmost.x - line->leftmost.x < line->highest.y - line->lowest.y;
  const AlignVector p1 = tall ? line->lowest : line->leftmost;
  const AlignVector p2 = tall ? line->highest : line->rightmost;
  const double length = Length(p2 - p1);
  // Coinciding extremes give no direction to divide out; this is reported through *fitted, not as
  // an error.
  if (!(length > kAlignDegenerate) || !std::isfinite(length)) return kNoError;
  StartSums(line, p1, (1.0 / length) * (p2 - p1));
  // Set before the second walk, so that the distances in `farthest` are taken from the chord.
  line->point = p1;
  if (ErrorCode error = FeedSelectedPoints(root, line)) return error;
  *fitted = FitSums(line, p1, p2);
  return kNoError;
}

// The setting is in degrees and counts anticlockwise, as v points up: 90 gives about (0, 1).
AlignVector ReferenceDirection() {
  const double angle = gGlobals->alignReferenceAngle * kDegreesToRadians;
  return {std::cos(angle), std::sin(angle)};
}

bool UseReferenceAngle() {
  return gGlobals->AlignPointUseRefAngle != 0;
}

double AlignTolerance() {
  return gGlobals->AlignPointTolerance;
}

}  // namespace contorneum
