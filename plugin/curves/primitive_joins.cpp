/*
 * Turns the separately fitted pieces of a contour into a connected chain by working on
 * neighbouring pairs in place. JoinPieces first marks the joins that are nearly straight, then
 * refines the pieces, and places the shared joints last, since these depend on the marks and on
 * the pieces' end anchors and angles. FlattenShallowCurves and AlignTangents are separate passes
 * over the same array: one turns flat curves into lines, the other gives neighbours a common
 * tangent. A piece's smooth flag describes the join at its end, not at its start.
 */
#include "curves/primitive_joins.h"

#include <algorithm>
#include <cmath>

#include "curves/curve_geometry.h"
#include "curves/primitive_refinement.h"

namespace contorneum {
namespace {

// The first piece of pair k (k = 0 .. pairs-1) in the order of the passes.
int32_t PairFirst(const ContourPieces& contour, int32_t k) {
  // A cyclic contour begins with its closing pair: 4 pieces give the first pieces 3, 0, 1, 2. A
  // single cyclic piece is paired with itself.
  if (contour.cyclic) return k == 0 ? contour.count - 1 : k - 1;
  return k;
}
int32_t PairCount(const ContourPieces& contour) {
  return contour.cyclic ? contour.count : std::max(contour.count - 1, 0);
}
int32_t NextPiece(const ContourPieces& contour, int32_t i) {
  return i + 1 == contour.count ? 0 : i + 1;
}

Point2 P0(const FitPrimitive& p) {
  return ToPoint2(p.p0);
}
Point2 P1(const FitPrimitive& p) {
  return ToPoint2(p.p1);
}
Point2 P2(const FitPrimitive& p) {
  return ToPoint2(p.p2);
}
Point2 P3(const FitPrimitive& p) {
  return ToPoint2(p.p3);
}

double Turn(const FitPrimitive& a, const FitPrimitive& c) {
  return NormalizeAngle(static_cast<double>(c.arc.startAngle) - a.arc.endAngle);
}

// The last piece of an open contour is the first of no pair, so the pair loops would leave an old
// flag on it.
void ClearLastSmoothJoinOfOpen(const ContourPieces& contour) {
  if (!contour.cyclic && contour.count > 0) contour.pieces[contour.count - 1].flags &= ~kSmoothJoin;
}

// The intersection of the lines through a with direction da and through c
// with direction dc, whose sine of angle is at least kParallelSine here.
Point2 IntersectionOfTangents(Point2 a, double da, Point2 c, double dc) {
  // Solves Cross(a + t * ua - c, uc) = 0 for t. From a = (0, 0) heading along x and c = (4, 3)
  // heading along y, t is 4 and the crossing (4, 0).
  const Point2 ua = UnitAt(da);
  const Point2 uc = UnitAt(dc);
  const double t = Cross(c - a, uc) / Cross(ua, uc);
  return a + t * ua;
}

// The polygon sides on either side of a joint that hold it near the outline.
constexpr int32_t kJointSides = 3;
constexpr int kJointSearchSteps = 16;

// u must have length 1, as the dot product is not divided by its squared length.
Point2 ProjectOntoLine(Point2 p, Point2 through, Point2 u) {
  return through + Dot(p - through, u) * u;
}

// The distance of p from the polygon sides around vertex k.
double DistanceFromSidesAround(const Outline& outline, int32_t k, Point2 p) {
  // Stays infinite when the outline has no side to measure, so no point then counts as near.
  // Otherwise up to 6 sides are tried: for k = 10 on a long outline, those between vertices 7 and
  // 13.
  double nearest = INFINITY;
  int32_t i = k;
  for (int32_t back = 0; back < kJointSides && (outline.cyclic || i > 0); ++back) i = outline.Previous(i);
  for (int32_t side = 0; side < 2 * kJointSides && side < outline.count; ++side) {
    const int32_t next = outline.Next(i);
    if (!outline.cyclic && next == 0) break;
    const Point2 a = outline.At(i);
    const Point2 d = outline.At(next) - a;
    const double lengthSquared = Dot(d, d);
    // Repeated vertices make a side of length 0, which is treated as a point to avoid dividing by
    // zero.
    const double t = lengthSquared == 0 ? 0 : std::clamp(Dot(p - a, d) / lengthSquared, 0.0, 1.0);
    nearest = std::min(nearest, Distance(p, a + t * d));
    i = next;
  }
  return nearest;
}

// Where the tangents of a sharp tip cross far beyond the traced tip, the
// joint would overshoot the outline by more than the tolerance. It goes from
// the midpoint towards the crossing only as far as it stays within the
// tolerance of the polygon around the join.
Point2 HeldNearOutline(const Outline& outline, int32_t vertex, Point2 middle, Point2 crossing,
                       double tolerance) {
  if (DistanceFromSidesAround(outline, vertex, crossing) <= tolerance) return crossing;
  if (DistanceFromSidesAround(outline, vertex, middle) > tolerance) return middle;
  // near is a share of the way known to be within the tolerance and far one known to be outside
  // it. Returning near keeps the joint within the tolerance, and 16 halvings leave a gap of
  // 1/65536 of the way.
  double near = 0, far = 1;
  for (int step = 0; step < kJointSearchSteps; ++step) {
    const double s = (near + far) / 2;
    (DistanceFromSidesAround(outline, vertex, middle + s * (crossing - middle)) <= tolerance ? near : far) =
        s;
  }
  return middle + near * (crossing - middle);
}

}  // namespace

double JointLimit(double tolerance) {
  return tolerance < 1 ? kJointLimitTolerances * tolerance : kJointLimitTolerances;
}

void MarkSmoothJoins(const ContourPieces& contour, double tolerance) {
  ClearLastSmoothJoinOfOpen(contour);
  for (int32_t k = 0; k < PairCount(contour); ++k) {
    const int32_t ia = PairFirst(contour, k);
    FitPrimitive& a = contour.pieces[ia];
    const FitPrimitive& c = contour.pieces[NextPiece(contour, ia)];
    // Cleared first, so each early continue leaves the join unmarked.
    a.flags &= ~kSmoothJoin;
    if (std::fabs(Turn(a, c)) > kSmoothTurn) continue;
    // A curve is judged by its handle next to the join, a line by its far anchor.
    const Point2 fa = IsCurve(a) ? P2(a) : P0(a);
    const Point2 fc = IsCurve(c) ? P1(c) : P3(c);
    if (Distance(fc, fa) <= kMinReferenceDistance) continue;
    if (DistanceFromLine(P3(a), fa, fc) <= tolerance) a.flags |= kSmoothJoin;
  }
}

ErrorCode RefinePieces(const ContourPieces& contour, const Outline& outline, const BinomialTable& binomial,
                       double tolerance) {
  const RefinementInput input{outline, binomial, tolerance};
  for (int32_t i = 0; i < contour.count; ++i) {
    const bool hasBefore = contour.cyclic || i > 0;
    const bool hasAfter = contour.cyclic || i + 1 < contour.count;
    // Both neighbours point into the array being refined, so a piece gets its predecessor as the
    // previous call left it. Only the first piece of a cyclic contour gets a predecessor that has
    // not had its turn.
    const FitPrimitive* before = hasBefore ? &contour.pieces[i == 0 ? contour.count - 1 : i - 1] : nullptr;
    const FitPrimitive* after = hasAfter ? &contour.pieces[NextPiece(contour, i)] : nullptr;
    if (ErrorCode error = RefinePrimitive(input, before, &contour.pieces[i], after)) return error;
  }
  return kNoError;
}

void PlaceJoints(const ContourPieces& contour, double tolerance, const Outline* outline) {
  const double limit = JointLimit(tolerance);
  for (int32_t k = 0; k < PairCount(contour); ++k) {
    const int32_t ia = PairFirst(contour, k);
    FitPrimitive& a = contour.pieces[ia];
    FitPrimitive& c = contour.pieces[NextPiece(contour, ia)];
    const Point2 middle = Midpoint(P3(a), P0(c));
    Point2 joint = middle;
    // The difference needs no normalizing, as sine is periodic. It is also near 0 for a full
    // reversal, where the tangents are as parallel as in a straight join.
    const double sine = std::sin(static_cast<double>(c.arc.startAngle) - a.arc.endAngle);
    if (!HasSmoothJoin(a) && std::fabs(sine) >= kParallelSine) {
      const Point2 crossing = IntersectionOfTangents(P3(a), a.arc.endAngle, P0(c), c.arc.startAngle);
      if (Distance(crossing, middle) <= limit) joint = crossing;
      if (outline != nullptr && joint == crossing) {
        joint = HeldNearOutline(*outline, a.last, middle, crossing, tolerance);
      }
    } else if (IsCurve(a) != IsCurve(c)) {
      // A straight piece is drawn from joint to joint: the midpoint would
      // tilt it off its fitted line. The joint slides onto that line instead.
      joint = IsCurve(a) ? ProjectOntoLine(middle, P0(c), UnitAt(c.arc.startAngle))
                         : ProjectOntoLine(middle, P3(a), UnitAt(a.arc.endAngle));
    }
    // The second anchor is copied from the converted first, so the two match exactly. Other pairs
    // neither read nor write these two anchors, unless a single piece is its own neighbour.
    a.p3 = ToRealPoint(joint);
    c.p0 = a.p3;
  }
}

ErrorCode JoinPieces(const ContourPieces& contour, const Outline& outline, const BinomialTable& binomial,
                     double tolerance) {
  MarkSmoothJoins(contour, tolerance);
  if (ErrorCode error = RefinePieces(contour, outline, binomial, tolerance)) return error;
  PlaceJoints(contour, tolerance, &outline);
  return kNoError;
}

// A cubic whose handles both stand h off the chord on the same side rises 0.75 h at its middle, so
// handles 4 pixels off give 3. With unequal or opposite handles this is an upper bound. A chord
// under 0.1 gives no dependable line, so the handles' lengths are used.
double Bulge(const FitPrimitive& piece) {
  constexpr double kShare = 0.75;
  constexpr double kMinChord = 0.1;
  const Point2 p0 = P0(piece);
  const Point2 p3 = P3(piece);
  if (Distance(p3, p0) < kMinChord) {
    return kShare * std::max(Distance(P1(piece), p0), Distance(P2(piece), p3));
  }
  return kShare * std::max(DistanceFromLine(P1(piece), p0, p3), DistanceFromLine(P2(piece), p0, p3));
}

void FlattenShallowCurves(const ContourPieces& contour, double tolerance) {
  for (int32_t i = 0; i < contour.count; ++i) {
    FitPrimitive& piece = contour.pieces[i];
    // Only the flag changes; the handles and angles keep their values.
    if (IsCurve(piece) && Bulge(piece) < kFlatBulge * tolerance) piece.flags &= ~kCurvePiece;
  }
}

void AlignTangents(const ContourPieces& contour, double tolerance) {
  ClearLastSmoothJoinOfOpen(contour);
  const double shortLength = kShortPiece * tolerance;
  for (int32_t k = 0; k < PairCount(contour); ++k) {
    const int32_t ia = PairFirst(contour, k);
    FitPrimitive& a = contour.pieces[ia];
    FitPrimitive& c = contour.pieces[NextPiece(contour, ia)];
    a.flags &= ~kSmoothJoin;
    const double turn = std::fabs(Turn(a, c));
    if (turn > kTangentTurn) continue;
    const bool aShort = a.arc.arcLength < shortLength;
    const bool cShort = c.arc.arcLength < shortLength;
    // A short piece contributes its anchor at the join instead of its handle. If both are short,
    // the two anchors may nearly coincide and give no direction, so the handles are used after
    // all.
    Point2 fa = aShort ? P3(a) : P2(a);
    Point2 fc = cShort ? P0(c) : P1(c);
    if (aShort && cShort) {
      fa = P2(a);
      fc = P1(c);
    }
    const double distance = Distance(fc, fa);
    if (distance <= kMinReferenceDistance) continue;
    const Point2 u = (1 / distance) * (fc - fa);
    // Two long pieces must also pass the stricter turn limit and have the end of a near the common
    // line; one short piece is enough to skip these tests.
    if (!aShort && !cShort &&
        !(turn <= kSmoothTurn && DistanceFromLineThrough(P3(a), P2(a), u) <= tolerance)) {
      continue;
    }
    const float direction = static_cast<float>(std::atan2(u.y, u.x));
    a.arc.endAngle = direction;
    c.arc.startAngle = direction;
    a.flags |= kSmoothJoin;
    const Point2 middle = Midpoint(P3(a), P0(c));
    // Read before the short pieces become curves below, so a short line still counts as a line
    // here and the joint stays at the midpoint.
    const Point2 through = IsCurve(a) && IsCurve(c) ? 0.25 * (P2(a) + P3(a) + P0(c) + P1(c)) : middle;
    if (aShort) a.flags |= kCurvePiece;
    if (cShort) c.flags |= kCurvePiece;
    const RealPoint joint = ToRealPoint(ProjectOntoLine(middle, through, u));
    // Putting both handles and the joint on one line gives the two curves the same tangent. With u
    // = (1, 0), handles (0, 0.4) and (20, 0.4) and both anchors at (10, 0), the line passes
    // through (10, 0.2) and all of them move to height 0.2.
    a.p2 = ToRealPoint(ProjectOntoLine(P2(a), through, u));
    c.p1 = ToRealPoint(ProjectOntoLine(P1(c), through, u));
    a.p3 = joint;
    c.p0 = joint;
  }
}

}  // namespace contorneum
