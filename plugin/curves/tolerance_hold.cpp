#include "curves/tolerance_hold.h"

#include <algorithm>
#include <cmath>

#include "curves/arc_segmentation.h"
#include "curves/chunked_record_list.h"
#include "curves/curve_geometry.h"
#include "curves/frame_contour.h"
#include "curves/outline_polygon.h"
#include "raster/handle_lock.h"

namespace contorneum {
namespace {

// Samples of a cubic when its distance is measured: the 24 of the fitting
// property test and a few more, so that a curve passed here passes there.
constexpr int kDistanceSamples = 48;
// The polygon sides beyond the piece's own that a curve may come near: a
// joint placed where two tangents cross lies beside the next piece's sides.
constexpr int32_t kContextSides = 2;
// Sides past a rise in distance that the nearest-side search still looks at.
constexpr int32_t kLookAhead = 2;
// A curve sample this near (in tolerances) to the side nearest the sample
// before it is near enough: its own nearest side is not searched.
constexpr double kNearShare = 0.5;
// The least-squares fit reads the polygon every half pixel, at least 8 and
// at most 256 times per piece.
constexpr double kFitSpacing = 0.5;
constexpr int kMinFitSamples = 8;
constexpr int kMaxFitSamples = 256;
// Newton steps that move each sample's parameter to its nearest curve point.
constexpr int kReparametrisations = 4;
// Handles never grow past this multiple of the chord: longer ones loop. Nor
// do they shrink below this share of it: a handle on its anchor loses the
// tangent, and a smooth join becomes a kink.
constexpr double kMaxHandleShare = 1.5;
constexpr double kMinHandleShare = 0.05;
// At a corner the tangent may turn to the polygon's own direction there: the
// chord to the polygon point this many tolerances along (at most a third of
// the piece).
constexpr double kCornerTangentReach = 2;
// A curve that no handles bring within the tolerance is cut in two, each half
// again, at most this many times (a piece becomes at most eight).
constexpr int kMaxSplitDepth = 3;
// The direction of the polygon at a cut: the chord between the points this
// many tolerances before and after it.
constexpr double kSplitTangentReach = 3;
// Handles of a straight piece lie at this share of its chord.
constexpr double kStraightHandleShare = 0.2;
// A cut keeps this many tolerances from the piece's ends.
constexpr double kSplitMargin = 2;

struct Cubic {
  Point2 p0, p1, p2, p3;

  Point2 At(double t) const {
    const double s = 1 - t;
    return (s * s * s) * p0 + (3 * s * s * t) * p1 + (3 * s * t * t) * p2 + (t * t * t) * p3;
  }
  Point2 Derivative(double t) const {
    const double s = 1 - t;
    return (3 * s * s) * (p1 - p0) + (6 * s * t) * (p2 - p1) + (3 * t * t) * (p3 - p2);
  }
  Point2 SecondDerivative(double t) const {
    return (6 * (1 - t)) * (p2 - 2 * p1 + p0) + (6 * t) * (p3 - 2 * p2 + p1);
  }
};

Cubic CubicOf(const FitPrimitive& piece) {
  return {ToPoint2(piece.p0), ToPoint2(piece.p1), ToPoint2(piece.p2), ToPoint2(piece.p3)};
}

// The vertex range whose sides a piece is measured against.
struct SideRange {
  int32_t from;
  int32_t sides;
};

SideRange SidesAround(const Outline& outline, const FitPrimitive& piece) {
  int32_t from = piece.first;
  int32_t before = 0;
  while (before < kContextSides && (outline.cyclic || from > 0)) {
    from = outline.Previous(from);
    ++before;
  }
  int32_t own = piece.last - piece.first;
  if (own < 0 || (own == 0 && outline.cyclic)) own += outline.count;
  int32_t after = 0;
  while (after < kContextSides && (outline.cyclic || piece.last + after < outline.count - 1)) ++after;
  return {from, std::min(before + own + after, outline.cyclic ? outline.count : outline.count - 1)};
}

// The sides of a range, ready for distance queries: start, direction and
// the inverse of the squared length.
class Sides {
 public:
  Sides(const Outline& outline, SideRange range) : outline_(outline), range_(range) {
    for (int32_t side = 0; side < std::min(range.sides, kStoredSides); ++side) stored_[side] = Load(side);
  }

  int32_t Count() const { return range_.sides; }

  double SquaredDistance(int32_t side, Point2 p) const {
    const Side s = side < kStoredSides ? stored_[side] : Load(side);
    const Point2 off = p - s.start;
    const double t = std::clamp(Dot(off, s.direction) * s.inverse, 0.0, 1.0);
    const Point2 gap = off - t * s.direction;
    return Dot(gap, gap);
  }

 private:
  struct Side {
    Point2 start, direction;
    double inverse;
  };
  // Most pieces span a few dozen sides; a longer range reads the rest from
  // the outline.
  static constexpr int32_t kStoredSides = 64;

  Side Load(int32_t side) const {
    int32_t i = range_.from + side;
    if (i >= outline_.count) i -= outline_.count;
    Side s;
    s.start = outline_.At(i);
    s.direction = outline_.At(outline_.Next(i)) - s.start;
    const double lengthSquared = Dot(s.direction, s.direction);
    s.inverse = lengthSquared == 0 ? 0 : 1 / lengthSquared;
    return s;
  }

  const Outline& outline_;
  SideRange range_;
  Side stored_[kStoredSides];
};

// The samples run along the polygon in order, so each one's nearest side is
// searched from the previous one's, onwards and back while the distance
// falls, looking kLookAhead sides past a rise; a sample within `near` of the
// previous one's side needs no search. Every distance taken is one to a real
// side, so the result is never below the true distance, and a curve passed
// here is within it; values up to `near` may come out too large. (A search
// over every side cost the stage 2.4 times its time on text, this one 0.2.)
double LargestDistance(const Sides& sides, const Cubic& cubic, double near) {
  double largest = 0;
  int32_t side = 0;
  const double nearSquared = near * near;
  for (int k = 0; k <= kDistanceSamples; ++k) {
    const Point2 p = cubic.At(static_cast<double>(k) / kDistanceSamples);
    double nearest = sides.SquaredDistance(side, p);
    if (nearest <= nearSquared) {
      largest = std::max(largest, nearest);
      continue;
    }
    // Most often the curve has just passed on to the next side.
    if (side + 1 < sides.Count()) {
      const double next = sides.SquaredDistance(side + 1, p);
      if (next <= nearSquared) {
        largest = std::max(largest, next);
        ++side;
        continue;
      }
    }
    int32_t at = side;
    for (int32_t next = side + 1, misses = 0; next < sides.Count() && misses <= kLookAhead; ++next) {
      const double d = sides.SquaredDistance(next, p);
      if (d < nearest) {
        nearest = d;
        at = next;
        misses = 0;
      } else {
        ++misses;
      }
    }
    for (int32_t back = side - 1, misses = 0; back >= 0 && misses <= kLookAhead; --back) {
      const double d = sides.SquaredDistance(back, p);
      if (d < nearest) {
        nearest = d;
        at = back;
        misses = 0;
      } else {
        ++misses;
      }
    }
    side = at;
    largest = std::max(largest, nearest);
  }
  return std::sqrt(largest);
}

// The cubic with the piece's anchors and handles of the given lengths along
// its tangents.
Cubic WithHandles(const Cubic& cubic, Point2 startTangent, Point2 endTangent, double first, double second) {
  return {cubic.p0, cubic.p0 + first * startTangent, cubic.p3 - second * endTangent, cubic.p3};
}

// Least-squares handle lengths for the points at their parameters (the
// classic two-by-two system of a cubic with fixed anchors and tangents);
// false when it is singular or a length comes out negative.
bool FitHandleLengths(const Cubic& cubic, Point2 startTangent, Point2 endTangent, const Point2* points,
                      const double* parameters, int count, double* first, double* second) {
  double c11 = 0, c12 = 0, c22 = 0, x1 = 0, x2 = 0;
  for (int k = 0; k < count; ++k) {
    const double t = parameters[k];
    const double s = 1 - t;
    const double b0 = s * s * s, b1 = 3 * s * s * t, b2 = 3 * s * t * t, b3 = t * t * t;
    const Point2 a1 = b1 * startTangent;
    const Point2 a2 = (-b2) * endTangent;
    const Point2 rest = points[k] - ((b0 + b1) * cubic.p0 + (b2 + b3) * cubic.p3);
    c11 += Dot(a1, a1);
    c12 += Dot(a1, a2);
    c22 += Dot(a2, a2);
    x1 += Dot(a1, rest);
    x2 += Dot(a2, rest);
  }
  const double determinant = c11 * c22 - c12 * c12;
  if (!(std::fabs(determinant) > 1e-12 * std::max(1.0, c11 * c22))) return false;
  *first = (x1 * c22 - x2 * c12) / determinant;
  *second = (c11 * x2 - c12 * x1) / determinant;
  return std::isfinite(*first) && std::isfinite(*second) && *first >= 0 && *second >= 0;
}

// The handle lengths that fit the piece's polygon best, with the parameters
// of the polygon samples moved to their nearest curve points a few times.
bool FittedHandles(const Outline& outline, const FitPrimitive& piece, const Cubic& cubic, Point2 startTangent,
                   Point2 endTangent, double* first, double* second) {
  Point2 points[kMaxFitSamples + 1];
  double parameters[kMaxFitSamples + 1];
  const int count = std::clamp(static_cast<int>(piece.len / kFitSpacing), kMinFitSamples, kMaxFitSamples);
  points[0] = cubic.p0;
  points[count] = cubic.p3;
  for (int k = 1; k < count; ++k)
    points[k] = PointAtDistance(outline, piece.first, piece.len * k / count).point;
  // Parameters by length along the samples.
  parameters[0] = 0;
  for (int k = 1; k <= count; ++k) parameters[k] = parameters[k - 1] + Distance(points[k], points[k - 1]);
  if (!(parameters[count] > 0)) return false;
  for (int k = 1; k <= count; ++k) parameters[k] /= parameters[count];
  if (!FitHandleLengths(cubic, startTangent, endTangent, points, parameters, count + 1, first, second))
    return false;
  for (int step = 0; step < kReparametrisations; ++step) {
    const Cubic fitted = WithHandles(cubic, startTangent, endTangent, *first, *second);
    for (int k = 1; k < count; ++k) {
      const double t = parameters[k];
      const Point2 off = fitted.At(t) - points[k];
      const Point2 d1 = fitted.Derivative(t);
      const double denominator = Dot(d1, d1) + Dot(off, fitted.SecondDerivative(t));
      if (denominator > 0) parameters[k] = std::clamp(t - Dot(off, d1) / denominator, 0.0, 1.0);
    }
    double a = 0, b = 0;
    if (!FitHandleLengths(cubic, startTangent, endTangent, points, parameters, count + 1, &a, &b)) break;
    *first = a;
    *second = b;
  }
  return true;
}

// The direction the polygon leaves the piece's start with, or arrives at its
// end with.
Point2 PolygonTangent(const Outline& outline, const FitPrimitive& piece, double tolerance, Point2 anchor,
                      bool atStart) {
  const double reach = std::min(kCornerTangentReach * tolerance, piece.len / 3.0);
  const Point2 along = PointAtDistance(outline, piece.first, atStart ? reach : piece.len - reach).point;
  const Point2 d = atStart ? along - anchor : anchor - along;
  const double length = Length(d);
  return length > 0 ? (1 / length) * d : Point2{};
}

// The handles that bring the cubic nearest to the polygon: least-squares
// lengths along the piece's own tangents and, at free ends, along the
// polygon's; handles stay between kMinHandleShare and kMaxHandleShare of the
// chord, so that no fit buys its distance with a loop or a bulge. Writes the
// cubic when one is nearer than the given one; returns its largest distance.
double HoldHandles(const Outline& outline, const FitPrimitive& piece, double tolerance, Point2 startTangent,
                   Point2 endTangent, FreeEnds free, Cubic* cubic) {
  const Sides sides(outline, SidesAround(outline, piece));
  double best = LargestDistance(sides, *cubic, kNearShare * tolerance);
  if (best <= tolerance) return best;
  const Cubic given = *cubic;
  const double chord = Distance(given.p3, given.p0);
  const Point2 starts[2] = {
      startTangent, free.start ? PolygonTangent(outline, piece, tolerance, given.p0, true) : Point2{}};
  const Point2 ends[2] = {endTangent,
                          free.end ? PolygonTangent(outline, piece, tolerance, given.p3, false) : Point2{}};
  for (const Point2& start : starts) {
    for (const Point2& end : ends) {
      if (Length(start) == 0 || Length(end) == 0) continue;
      double first = 0, second = 0;
      if (!FittedHandles(outline, piece, given, start, end, &first, &second)) continue;
      if (!(first >= kMinHandleShare * chord && second >= kMinHandleShare * chord &&
            first <= kMaxHandleShare * chord && second <= kMaxHandleShare * chord)) {
        continue;
      }
      const Cubic candidate = WithHandles(given, start, end, first, second);
      const double largest = LargestDistance(sides, candidate, kNearShare * tolerance);
      if (largest < best) {
        best = largest;
        *cubic = candidate;
      }
    }
  }
  return best;
}

bool Tangents(const FitPrimitive& piece, Point2* startTangent, Point2* endTangent) {
  const Cubic cubic = CubicOf(piece);
  const double first = Distance(cubic.p1, cubic.p0);
  const double second = Distance(cubic.p3, cubic.p2);
  if (!(first > 0 && second > 0 && Distance(cubic.p3, cubic.p0) > 0)) return false;
  *startTangent = (1 / first) * (cubic.p1 - cubic.p0);
  *endTangent = (1 / second) * (cubic.p3 - cubic.p2);
  return true;
}

void SetCubic(const Cubic& cubic, FitPrimitive* piece) {
  piece->p0 = ToRealPoint(cubic.p0);
  piece->p1 = ToRealPoint(cubic.p1);
  piece->p2 = ToRealPoint(cubic.p2);
  piece->p3 = ToRealPoint(cubic.p3);
}

// Whether the piece is a curve still farther than the tolerance from its
// polygon after its handles were held, with a vertex inside to split at.
bool HasInnerVertex(const Outline& outline, const FitPrimitive& piece) {
  int32_t own = piece.last - piece.first;
  if (own < 0 || (own == 0 && outline.cyclic)) own += outline.count;
  return own >= 2;
}
bool NeedsSplit(const Outline& outline, double tolerance, const FitPrimitive& piece) {
  return IsCurve(piece) && HasInnerVertex(outline, piece) &&
         LargestDistanceFromOutline(outline, piece) > tolerance;
}

// Appends the piece, cut in two at the vertex of its polygon nearest its
// farthest point where no handles bring it within the tolerance (each half again,
// up to kMaxSplitDepth times). The halves meet smoothly on the polygon, along
// its direction there; the outer ends keep their anchors, and their tangents
// unless they are free.
ErrorCode AppendHeld(const Outline& outline, double tolerance, const FitPrimitive& piece, FreeEnds free,
                     int depth, ChunkedRecordList<FitPrimitive>* list) {
  Point2 startTangent, endTangent;
  if (depth == kMaxSplitDepth || !NeedsSplit(outline, tolerance, piece) ||
      !Tangents(piece, &startTangent, &endTangent)) {
    return list->Append(piece);
  }
  // The inner vertex nearest the curve's farthest point, at least kSplitMargin
  // tolerances (a quarter of the piece at most) from either end: a cut next
  // to an end leaves a stub there that bends into a hook.
  const Cubic whole = CubicOf(piece);
  const Sides sides(outline, SidesAround(outline, piece));
  Point2 farthest = whole.p0;
  double largest = -1;
  for (int k = 0; k <= kDistanceSamples; ++k) {
    const Point2 p = whole.At(static_cast<double>(k) / kDistanceSamples);
    double nearest = INFINITY;
    for (int32_t side = 0; side < sides.Count(); ++side)
      nearest = std::min(nearest, sides.SquaredDistance(side, p));
    if (nearest > largest) {
      largest = nearest;
      farthest = p;
    }
  }
  const double margin = std::min(kSplitMargin * tolerance, piece.len / 4.0);
  int32_t middle = -1;
  double before = 0;
  double nearestVertex = INFINITY;
  double walked = 0;
  for (int32_t i = outline.Next(piece.first), steps = 0; i != piece.last && steps < outline.count;
       i = outline.Next(i), ++steps) {
    walked += outline.Len(i);
    if (walked < margin || piece.len - walked < margin) continue;
    const double d = Distance(outline.At(i), farthest);
    if (d < nearestVertex) {
      nearestVertex = d;
      middle = i;
      before = walked;
    }
  }
  if (middle < 0) return list->Append(piece);
  const double after = piece.len - before;
  const double reach = std::min({kSplitTangentReach * tolerance, before / 2, after / 2});
  const Point2 joint = outline.At(middle);
  const Point2 direction = PointAtDistance(outline, piece.first, before + reach).point -
                           PointAtDistance(outline, piece.first, before - reach).point;
  if (!(Length(direction) > 0) || !(before > 0) || !(after > 0)) return list->Append(piece);
  Point2 tangent = (1 / Length(direction)) * direction;
  // A half over one polygon side is that side, a straight piece: as a curve
  // between the old tangent and the cut's it would bulge off a long side.
  // The cut then takes the side's direction, so that the join stays smooth;
  // the half's outer end becomes a corner, or, where its smooth join belongs
  // to the piece before (the first half's start), the half stays a curve.
  const bool straightAfter = outline.Next(middle) == piece.last && Distance(whole.p3, joint) > 0;
  const bool straightBefore =
      !straightAfter && free.start && outline.Next(piece.first) == middle && Distance(joint, whole.p0) > 0;
  if (straightAfter) tangent = (1 / Distance(whole.p3, joint)) * (whole.p3 - joint);
  if (straightBefore) tangent = (1 / Distance(joint, whole.p0)) * (joint - whole.p0);
  FitPrimitive halves[2] = {piece, piece};
  halves[0].last = middle;
  halves[0].len = static_cast<float>(before);
  halves[0].flags = kCurvePiece | kSmoothJoin;
  halves[1].first = middle;
  halves[1].len = static_cast<float>(after);
  const Cubic cubics[2] = {{whole.p0, whole.p0 + (Distance(joint, whole.p0) / 3) * startTangent,
                            joint - (Distance(joint, whole.p0) / 3) * tangent, joint},
                           {joint, joint + (Distance(whole.p3, joint) / 3) * tangent,
                            whole.p3 - (Distance(whole.p3, joint) / 3) * endTangent, whole.p3}};
  const Point2 tangents[2][2] = {{startTangent, tangent}, {tangent, endTangent}};
  const FreeEnds frees[2] = {{free.start, false}, {false, free.end}};
  const bool straight[2] = {straightBefore, straightAfter};
  for (int k = 0; k < 2; ++k) {
    Cubic cubic = cubics[k];
    if (straight[k]) {
      const Point2 chord = cubic.p3 - cubic.p0;
      cubic.p1 = cubic.p0 + kStraightHandleShare * chord;
      cubic.p2 = cubic.p3 - kStraightHandleShare * chord;
      halves[k].flags &= ~kCurvePiece;
      if (k == 1) halves[k].flags &= ~kSmoothJoin;
      SetCubic(cubic, &halves[k]);
      halves[k].arc.startAngle = halves[k].arc.endAngle = static_cast<float>(DirectionOf(chord));
      halves[k].arc.arcLength = static_cast<float>(Length(chord));
      if (ErrorCode error = list->Append(halves[k])) return error;
      continue;
    }
    SetCubic(cubic, &halves[k]);
    HoldHandles(outline, halves[k], tolerance, tangents[k][0], tangents[k][1], frees[k], &cubic);
    SetCubic(cubic, &halves[k]);
    halves[k].arc.startAngle = static_cast<float>(DirectionOf(cubic.p1 - cubic.p0));
    halves[k].arc.endAngle = static_cast<float>(DirectionOf(cubic.p3 - cubic.p2));
    halves[k].arc.arcLength = halves[k].len;
    if (ErrorCode error = AppendHeld(outline, tolerance, halves[k], frees[k], depth + 1, list)) return error;
  }
  return kNoError;
}

}  // namespace

double LargestDistanceFromOutline(const Outline& outline, const FitPrimitive& piece) {
  Cubic cubic = CubicOf(piece);
  if (!IsCurve(piece)) cubic = {cubic.p0, cubic.p0, cubic.p3, cubic.p3};
  return LargestDistance(Sides(outline, SidesAround(outline, piece)), cubic, 0);
}

double HoldPieceWithinTolerance(const Outline& outline, double tolerance, FreeEnds free,
                                FitPrimitive* piece) {
  Point2 startTangent, endTangent;
  if (!IsCurve(*piece) || !Tangents(*piece, &startTangent, &endTangent)) return 0;
  Cubic cubic = CubicOf(*piece);
  const double largest = HoldHandles(outline, *piece, tolerance, startTangent, endTangent, free, &cubic);
  SetCubic(cubic, piece);
  return largest;
}

ErrorCode HoldContourWithinTolerance(MemHandle contour, double tolerance) {
  Contour record{};
  if (ErrorCode error = ReadContour(contour, &record)) return error;
  if (record.primitives == 0 || record.points == 0 || IsFrameContour(record)) return kNoError;
  bool cyclic = false;
  if (ErrorCode error = IsCyclicContour(record, &cyclic)) return error;
  size_t vertexCount = 0;
  size_t pieceCount = 0;
  if (ErrorCode error = CountRecords(record.points, 0, sizeof(OutlinePoint), &vertexCount)) return error;
  if (ErrorCode error = CountRecords(record.primitives, 0, sizeof(FitPrimitive), &pieceCount)) return error;
  HandleLock points;
  HandleLock pieces;
  if (ErrorCode error = points.Lock(record.points)) return error;
  if (ErrorCode error = pieces.Lock(record.primitives)) return error;
  const Outline outline{points.As<OutlinePoint>(), static_cast<int32_t>(vertexCount), cyclic};
  FitPrimitive* list = pieces.As<FitPrimitive>();
  const auto freeEnds = [&](size_t i) {
    const bool first = i == 0;
    const bool last = i + 1 == pieceCount;
    return FreeEnds{(first && !cyclic) || !HasSmoothJoin(list[first ? pieceCount - 1 : i - 1]),
                    (last && !cyclic) || !HasSmoothJoin(list[i])};
  };
  bool split = false;
  for (size_t i = 0; i < pieceCount; ++i) {
    if (HoldPieceWithinTolerance(outline, tolerance, freeEnds(i), &list[i]) > tolerance &&
        HasInnerVertex(outline, list[i])) {
      split = true;
    }
  }
  if (!split) {
    if (ErrorCode error = pieces.Unlock()) return error;
    return points.Unlock();
  }
  // The list is rebuilt with the split pieces in a handle of its own, the
  // old one locked while it is read.
  ChunkedRecordList<FitPrimitive> rebuilt(kPrimitiveChunk);
  if (ErrorCode error = rebuilt.Create()) return error;
  for (size_t i = 0; i < pieceCount; ++i) {
    if (ErrorCode error = AppendHeld(outline, tolerance, list[i], freeEnds(i), 0, &rebuilt)) return error;
  }
  if (ErrorCode error = pieces.Unlock()) return error;
  if (ErrorCode error = points.Unlock()) return error;
  const MemHandle old = record.primitives;
  if (ErrorCode error = rebuilt.Take(&record.primitives)) return error;
  if (ErrorCode error = WriteContour(contour, record)) {
    (void)suites::Memory()->DisposeHandle(record.primitives);
    return error;
  }
  return suites::Memory()->DisposeHandle(old);
}

}  // namespace contorneum
