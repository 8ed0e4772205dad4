#include "curves/primitive_refinement.h"

#include <algorithm>
#include <cmath>

#include "curves/chain_merge.h"
#include "curves/three_point_circle.h"
#include "frame/host_block.h"

namespace contorneum {
namespace {

constexpr const char* kLineFitBlockName = "ContorneumVectoData";
// The end margin: 0.1 of the piece, at most 2.5 tolerances.
constexpr double kMarginShare = 0.1;
constexpr double kMarginMax = 2.5;
// The middle sample's half-width: L / 8, at most 12 tolerances.
constexpr double kMiddleHalfWidthShare = 0.125;
constexpr double kMiddleHalfWidthMax = 12;
// Handle sampling steps are at least 1.5 tolerances.
constexpr double kMinSampleSpacing = 1.5;
// A least-squares line needs |m Sxx - Sx Sx| above 2^-23.
constexpr double kMinLineFitDeterminant = 1.1920929e-7;
constexpr double kStraightHandleShare = 0.2;
constexpr double kHalfPi = 1.5707963267948966;
// The share of a straight piece that one side must span to be its line.
constexpr double kLongSideShare = 0.5;
constexpr double kOffSideTolerances = 0.5;
// ... and by more than the half pixel of a staircase's step.
constexpr double kStepOffset = 0.5;

double EndMargin(const FitPrimitive& piece, double tolerance) {
  return std::min(kMarginShare * piece.len, kMarginMax * tolerance);
}

// The position of vertex i counted in vertices from first (first itself 0,
// a piece from a vertex back to itself covers the whole loop).
int32_t StepsFrom(const Outline& outline, int32_t first, int32_t i, bool wholeLoopAtFirst) {
  int32_t steps = i - first;
  if (steps < 0) steps += outline.count;
  if (steps == 0 && wholeLoopAtFirst) steps = outline.count;
  return steps;
}

// The cubic through four points at t = 0, 1/3, 2/3, 1: its two handles.
void HandlesThroughSamples(RealPoint* q) {
  const Point2 q0 = ToPoint2(q[0]);
  const Point2 q1 = ToPoint2(q[1]);
  const Point2 q2 = ToPoint2(q[2]);
  const Point2 q3 = ToPoint2(q[3]);
  q[1] = ToRealPoint((-5.0 / 6) * q0 + 3 * q1 + (-1.5) * q2 + (1.0 / 3) * q3);
  q[2] = ToRealPoint((1.0 / 3) * q0 + (-1.5) * q1 + 3 * q2 + (-5.0 / 6) * q3);
}

// The largest distance of the piece's polygon (its vertices and the middles
// of its sides) from the piece's cubic, the cubic taken as a fine polyline.
double LargestPolygonDistance(const Outline& outline, const FitPrimitive& piece) {
  constexpr int kSteps = 48;
  Point2 polyline[kSteps + 1];
  const Point2 b0 = ToPoint2(piece.p0), b1 = ToPoint2(piece.p1), b2 = ToPoint2(piece.p2),
               b3 = ToPoint2(piece.p3);
  for (int k = 0; k <= kSteps; ++k) {
    const double t = static_cast<double>(k) / kSteps;
    const double u = 1 - t;
    polyline[k] = (u * u * u) * b0 + (3 * u * u * t) * b1 + (3 * u * t * t) * b2 + (t * t * t) * b3;
  }
  auto distance = [&](Point2 p) {
    double nearest = INFINITY;
    for (int k = 0; k < kSteps; ++k) {
      const Point2 a = polyline[k];
      const Point2 d = polyline[k + 1] - a;
      const double lengthSquared = Dot(d, d);
      const double t = lengthSquared == 0 ? 0 : std::clamp(Dot(p - a, d) / lengthSquared, 0.0, 1.0);
      nearest = std::min(nearest, Distance(p, a + t * d));
    }
    return nearest;
  };
  double largest = 0;
  int32_t i = piece.first;
  for (int32_t steps = 0; steps < outline.count; ++steps) {
    const int32_t next = outline.Next(i);
    largest = std::max(largest, distance(outline.At(i)));
    if (i == piece.last || (!outline.cyclic && next == 0)) break;
    largest = std::max(largest, distance(Midpoint(outline.At(i), outline.At(next))));
    i = next;
  }
  return largest;
}

ErrorCode RefineCurvePiece(const RefinementInput& input, const FitPrimitive* before, FitPrimitive* piece,
                           const FitPrimitive* after) {
  const double tol = input.tolerance;
  if (piece->arc.arcLength < kMinRefinedCurve * tol) return kNoError;
  const Outline& outline = input.outline;
  const double length = piece->len;
  const double d = EndMargin(*piece, tol);
  auto smoothed = [&](int32_t start, int32_t stop, double s, double h) {
    return SmoothedPoint(outline, input.binomial, tol, start, stop, s, h);
  };
  // The end samples straddle a smooth join with a long enough neighbour.
  const Point2 s1 = before != nullptr && HasSmoothJoin(*before) && 2 * d < before->len
                        ? smoothed(before->first, piece->last, before->len, 2 * d)
                        : smoothed(piece->first, piece->last, d, d);
  const Point2 s2 = smoothed(piece->first, piece->last, length / 2,
                             std::min(kMiddleHalfWidthShare * length, kMiddleHalfWidthMax * tol));
  const Point2 s3 = after != nullptr && HasSmoothJoin(*piece) && 2 * d < after->len
                        ? smoothed(piece->first, after->last, length, 2 * d)
                        : smoothed(piece->first, piece->last, length - d, d);
  ArcGeometry arc = piece->arc;
  if (!CircleThroughPoints(s1, s2, s3, &arc)) {
    arc = piece->arc;
    if (!CircleThroughPoints(outline.At(piece->first), s2, outline.At(piece->last), &arc)) return kNoError;
  }
  piece->arc = arc;
  const Point2 centre{arc.centreX, arc.centreY};
  const double radius = arc.radius;
  const double startDirection = DirectionOf(outline.At(piece->first) - centre);
  const double endDirection = DirectionOf(outline.At(piece->last) - centre);
  const double middleDirection = DirectionOf(s2 - centre);
  piece->arc.arcLength =
      static_cast<float>(std::fabs(radius * (NormalizeAngle(middleDirection - startDirection) +
                                             NormalizeAngle(endDirection - middleDirection))));
  const Point2 p0 = centre + radius * UnitAt(startDirection);
  const Point2 p3 = centre + radius * UnitAt(endDirection);

  const double spacing = std::max(kMinSampleSpacing * tol, d);
  const int32_t cubics = TruncateClamped(length / (3 * spacing), 1, kMaxSampledCubics);
  const double step = length / (3 * cubics);
  RealPoint q[3 * kMaxSampledCubics + 1];
  q[0] = ToRealPoint(p0);
  q[3 * cubics] = ToRealPoint(p3);
  for (int32_t k = 1; k < 3 * cubics; ++k) {
    q[k] = ToRealPoint(PointAtDistance(outline, piece->first, k * step).point);
  }
  for (int32_t j = 0; j < cubics; ++j) HandlesThroughSamples(q + 3 * j);
  if (cubics > 1) {
    if (ErrorCode error = MergeChain(q, cubics, nullptr)) return error;
  }
  piece->p0 = q[0];
  piece->p1 = q[1];
  piece->p2 = q[3 * cubics - 1];
  piece->p3 = q[3 * cubics];
  // The merge spreads its parameter by city-block length, which runs faster
  // along diagonals: on a traced circle the merged handles come out long and
  // turned, so the arc looks square and its joins kink. The cubic of the
  // fitted circle itself is taken instead when it stays nearer the polygon.
  if (cubics > 1) {
    const double sweep =
        NormalizeAngle(middleDirection - startDirection) + NormalizeAngle(endDirection - middleDirection);
    const double side = sweep > 0 ? kHalfPi : -kHalfPi;
    const double handle = 4.0 / 3 * radius * std::tan(std::fabs(sweep) / 4);
    FitPrimitive circle = *piece;
    circle.p1 = ToRealPoint(p0 + handle * UnitAt(startDirection + side));
    circle.p2 = ToRealPoint(p3 - handle * UnitAt(endDirection + side));
    if (std::isfinite(handle) &&
        LargestPolygonDistance(outline, circle) < LargestPolygonDistance(outline, *piece)) {
      piece->p1 = circle.p1;
      piece->p2 = circle.p2;
    }
  }
  piece->arc.startAngle = static_cast<float>(DirectionOf(ToPoint2(piece->p1) - ToPoint2(piece->p0)));
  piece->arc.endAngle = static_cast<float>(DirectionOf(ToPoint2(piece->p3) - ToPoint2(piece->p2)));
  return kNoError;
}

double VertexWeight(const Outline& outline, int32_t i) {
  return std::max(outline.Weight(i), 0.0);
}

// Moves P0 and P3 onto the least-squares line of the vertices from..to,
// measured in the frame of the chord from v(first) to v(last).
ErrorCode FitLineThroughVertices(const Outline& outline, FitPrimitive* piece, int32_t from, int32_t count) {
  const Point2 pf = outline.At(piece->first);
  const Point2 pl = outline.At(piece->last);
  const double chord = Distance(pl, pf);
  if (chord == 0) return kNoError;
  const Point2 u = (1 / chord) * (pl - pf);
  HostBlock block;
  if (ErrorCode error = block.Allocate(static_cast<size_t>(count) * 2 * sizeof(float), kLineFitBlockName)) {
    return error;
  }
  float* pairs = static_cast<float*>(block.Data());
  double weightSum = 0;
  for (int32_t k = 0, i = from; k < count; ++k, i = outline.Next(i)) {
    const Point2 p = outline.At(i);
    pairs[2 * k] = static_cast<float>(Dot(p - pf, u));
    pairs[2 * k + 1] = static_cast<float>(u.x * (p.y - pf.y) - u.y * (p.x - pf.x));
    weightSum += VertexWeight(outline, i);
  }
  // Each vertex counts by the polygon length it stands for (its weight,
  // scaled to a mean of 1): one vertex of a corner arc that the trim kept at
  // an end must not tilt a long side as much as the side's own vertices.
  double sx = 0, sy = 0, sxx = 0, sxy = 0;
  for (int32_t k = 0, i = from; k < count; ++k, i = outline.Next(i)) {
    const double w = weightSum > 0 ? count * VertexWeight(outline, i) / weightSum : 1;
    const double along = pairs[2 * k];
    const double across = pairs[2 * k + 1];
    sx += w * along;
    sy += w * across;
    sxx += w * along * along;
    sxy += w * along * across;
  }
  const double m = count;
  const double determinant = m * sxx - sx * sx;
  if (std::fabs(determinant) <= kMinLineFitDeterminant) return kNoError;
  const double slope = (m * sxy - sx * sy) / determinant;
  const double offset = (sy - slope * sx) / m;
  const Point2 normal{-u.y, u.x};
  const double lastAlong = Dot(pl - pf, u);
  piece->p0 = ToRealPoint(pf + offset * normal);
  piece->p3 = ToRealPoint(pl + (slope * lastAlong + offset) * normal);
  return kNoError;
}

ErrorCode RefineStraightPiece(const RefinementInput& input, FitPrimitive* piece) {
  const double tol = input.tolerance;
  if (piece->arc.arcLength < kMinRefinedLine * tol) return kNoError;
  const Outline& outline = input.outline;
  const double d = EndMargin(*piece, tol);
  // Trim the vertices within d of either end.
  int32_t i = piece->first;
  double budget = d;
  while (budget > 0 && i != piece->last) {
    i = outline.Next(i);
    budget -= outline.Len(i);
  }
  if (i != piece->first) i = outline.Previous(i);
  int32_t j = piece->last;
  budget = d;
  while (j != piece->first && outline.Len(j) <= budget) {
    budget -= outline.Len(j);
    j = outline.Previous(j);
  }
  const int32_t fromStep = StepsFrom(outline, piece->first, i, false);
  const int32_t toStep = StepsFrom(outline, piece->first, j, piece->last == piece->first && j == piece->last);
  const int32_t count = toStep - fromStep + 1;
  // Two vertices left by the trim are a line too when the side between them
  // is most of the piece and an end of the piece stands off it by half a
  // tolerance: that end is a vertex of the corner arc beside it, which the
  // chord would follow at a slant.
  auto offSide = [&](int32_t end) {
    return DistanceFromLine(outline.At(end), outline.At(i), outline.At(j)) >
           std::max(kOffSideTolerances * tol, kStepOffset);
  };
  const bool longSide = count == 2 && outline.Len(j) >= kLongSideShare * piece->len &&
                        (offSide(piece->first) || offSide(piece->last));
  if (count > 2 || longSide) {
    if (ErrorCode error = FitLineThroughVertices(outline, piece, i, count)) return error;
  }
  const Point2 p0 = ToPoint2(piece->p0);
  const Point2 p3 = ToPoint2(piece->p3);
  piece->p1 = ToRealPoint(p0 + kStraightHandleShare * (p3 - p0));
  piece->p2 = ToRealPoint(p3 - kStraightHandleShare * (p3 - p0));
  // The fitted line is the piece's direction from now on: the joints and the
  // tangent pass read it from the angles, which still held the chord's.
  if (p3 != p0) {
    const auto direction = static_cast<float>(DirectionOf(p3 - p0));
    piece->arc.startAngle = direction;
    piece->arc.endAngle = direction;
  }
  return kNoError;
}

}  // namespace

ErrorCode RefinePrimitive(const RefinementInput& input, const FitPrimitive* before, FitPrimitive* piece,
                          const FitPrimitive* after) {
  if (IsCurve(*piece)) return RefineCurvePiece(input, before, piece, after);
  return RefineStraightPiece(input, piece);
}

}  // namespace contorneum
