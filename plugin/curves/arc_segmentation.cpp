#include "curves/arc_segmentation.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "curves/three_point_circle.h"
#include "raster/handle_lock.h"

namespace contorneum {
namespace {

// Where each number comes from: "rule" marks a number that defines the
// segmentation as designed (its growth, trims and checks as the method gives
// them); "measured" marks one chosen here on traced shapes, with what it
// mended. Lengths are in tolerances (multiples of TOL) unless said otherwise.

// Rule: the initial line walks this far from its start before it checks
// candidate ends by direction (so that the first pixel steps never decide).
constexpr double kInitialWalkTolerances = 2.5;
// A direction larger than any atan2, so that the first candidate is checked.
constexpr double kNoDirection = 1e8;
// Rule: arc growth stops when the signed radial deviations of the vertices
// from the circle add up to this much (a polygon that drifts off to one side).
constexpr double kMaxSummedDeviationTolerances = 8;
// Rule: a grown arc is taken only if its arc length falls short of the line's
// by less than this.
constexpr double kArcShortfallTolerances = 0.1;
// Rule, hook trim: the window walked back from a grown piece's end is this
// share of the piece, clamped to the two lengths below (the upper tested
// first); it runs on pieces longer than kHookMinPieceTolerances whose radius
// exceeds kHookMinRadiusTolerances, and stops at a vertex lying this far
// behind the end along the end tangent (kHookBackTolerances).
constexpr double kHookWindowShare = 0.3;
constexpr double kHookWindowMinTolerances = 2.5;
constexpr double kHookWindowMaxTolerances = 7;
constexpr double kHookMinPieceTolerances = 2;
constexpr double kHookMinRadiusTolerances = 3;
constexpr double kHookBackTolerances = 0.5;
// Rule, error trim: the window is this share of the piece (0.167, about a
// sixth), clamped as above; it runs on pieces longer than
// kTrimMinPieceTolerances with a radius above kTrimMinRadiusTolerances. It
// stops trimming once the end error is below kSmallEndErrorTolerances and one
// more vertex would lower it by less than kMinEndErrorGainTolerances.
constexpr double kTrimWindowShare = 0.167;
constexpr double kTrimWindowMinTolerances = 2;
constexpr double kTrimWindowMaxTolerances = 4.5;
constexpr double kTrimMinPieceTolerances = 3;
constexpr double kTrimMinRadiusTolerances = 4;
constexpr double kSmallEndErrorTolerances = 0.4;
constexpr double kMinEndErrorGainTolerances = 0.15;
// Rule: the end error is the weighted mean squared deviation over the last
// fifth of the piece, at most this many tolerances; weights summing to no
// more than kMinWeightSum give no error.
constexpr double kEndErrorWindowShare = 0.2;
constexpr double kEndErrorWindowMaxTolerances = 7;
constexpr double kMinWeightSum = 1e-8;
// Rule: a straight piece's handles lie at this share of its length.
constexpr double kStraightHandleShare = 0.2;
// Rule: an arc sweeping less than twice this (radians) has no handle length
// of its own and is drawn straight.
constexpr double kMinHalfSweep = 1e-8;
// Measured: a line that no arc grew is refitted as a circle by the trims; it
// stays straight when that circle stands off its chord by less than this
// many tolerances and turns by less than kMaxNearlyStraightSweep (5 degrees,
// in radians). A side that had taken in one vertex of a corner arc had become
// a circle of radius 3000 to 8000 px, bulging 0.5 px with a jump in
// curvature at the corner; at 15 degrees a 23 px piece of an 84 px circle was
// kept straight, a flat spot.
constexpr double kMinLineBendTolerances = 0.5;
constexpr double kMaxNearlyStraightSweep = 0.087266462599716;
// Measured: a closed loop starts at a vertex turning by more than 45 degrees
// (in radians), if any, else where a side of at least this share of the
// perimeter begins; started at vertex 0, a triangle's apex kept a short arc
// that the tangent pass curled and a rounded rectangle's arc was split.
constexpr double kMinStartCornerTurn = 0.785398163397448;
constexpr double kMinStartSideShare = 0.125;

struct Segmenter {
  const Outline& outline;
  double tolerance;
  double backtrack;  // how far the walk may come back towards the start
  int32_t stop;

  Point2 V(int32_t i) const { return outline.At(i); }
  double Len(int32_t i) const { return outline.Len(i); }
};

double BacktrackAllowance(double tolerance) {
  return tolerance > 1 ? std::sqrt(tolerance) : tolerance;
}

// Clamps with the upper bound tested first.
double ClampWindow(double value, double low, double high) {
  if (value > high) value = high;
  if (value < low) value = low;
  return value;
}

bool FitCircleThroughPiece(const Segmenter& seg, int32_t first, int32_t last, double len, ArcGeometry* arc) {
  const Point2 middle = PointAtDistance(seg.outline, first, len / 2).point;
  return CircleThroughPoints(seg.V(first), middle, seg.V(last), arc);
}

void SetArcFlag(FitPrimitive* piece, bool arc) {
  piece->flags = arc ? (piece->flags | kCurvePiece) : (piece->flags & ~kCurvePiece);
}

// The sum of len(first + 1 .. last); a piece from a vertex back to itself on a
// cyclic outline goes once around.
double PolygonLength(const Segmenter& seg, int32_t first, int32_t last) {
  double sum = 0;
  int32_t i = first;
  for (int32_t steps = 0; steps < seg.outline.count; ++steps) {
    i = seg.outline.Next(i);
    sum += seg.Len(i);
    if (i == last) break;
  }
  return sum;
}

void FinishInitialLine(const Segmenter& seg, FitPrimitive* piece) {
  SetArcFlag(piece, false);
  SetStraightGeometry(seg.V(piece->first), seg.V(piece->last), &piece->arc);
  piece->len = static_cast<float>(PolygonLength(seg, piece->first, piece->last));
}

// Where a failed candidate leaves the line: walking on from the accepted end
// along the line from S through it, up to the vertex before the first that
// leaves it, turns back, or is the candidate.
int32_t WalkAlongAcceptedLine(const Segmenter& seg, int32_t first, int32_t accepted, int32_t candidate) {
  const Point2 start = seg.V(first);
  const Point2 end = seg.V(accepted);
  double farthest = Distance(end, start);
  int32_t vertex = seg.outline.Next(accepted);
  for (int32_t steps = 0; steps < seg.outline.count; ++steps) {
    if (vertex == candidate) break;
    if (DistanceFromLine(seg.V(vertex), start, end) > seg.tolerance) break;
    const double distance = Distance(seg.V(vertex), start);
    if (distance < farthest - seg.backtrack) break;
    farthest = distance;
    vertex = seg.outline.Next(vertex);
  }
  int32_t last = seg.outline.Previous(vertex);
  if (last == first) last = seg.outline.Next(first);
  return last;
}

enum class CandidateResult { kPassed, kDecided };

// Checks the candidate end against the chord from the piece's start to it,
// `farthest` being the largest distance from the start walked so far; on a
// decision the piece's last is set.
CandidateResult CheckCandidate(const Segmenter& seg, FitPrimitive* piece, int32_t candidate,
                               int32_t* accepted, double* farthest) {
  const int32_t first = piece->first;
  const Point2 start = seg.V(first);
  const Point2 end = seg.V(candidate);
  for (int32_t vertex = seg.outline.Next(first), steps = 0; steps < seg.outline.count;
       vertex = seg.outline.Next(vertex), ++steps) {
    // Compared as array indices, as the walk never wraps before the stop.
    if (vertex >= *accepted) {
      const double distance = Distance(seg.V(vertex), start);
      if (distance < *farthest - seg.backtrack) {
        piece->last = seg.outline.Previous(vertex);
        return CandidateResult::kDecided;
      }
      *farthest = distance;
    }
    if (vertex == candidate) {
      if (candidate == seg.stop) {
        piece->last = candidate;
        return CandidateResult::kDecided;
      }
      *accepted = candidate;
      return CandidateResult::kPassed;
    }
    if (DistanceFromLine(seg.V(vertex), start, end) <= seg.tolerance) continue;
    piece->last =
        *accepted == candidate ? candidate : WalkAlongAcceptedLine(seg, first, *accepted, candidate);
    return CandidateResult::kDecided;
  }
  piece->last = candidate;
  return CandidateResult::kDecided;
}

void BuildInitialLine(const Segmenter& seg, FitPrimitive* piece) {
  const int32_t first = piece->first;
  const Point2 start = seg.V(first);
  double farthest = 0;
  int32_t walked = first;
  double budget = kInitialWalkTolerances * seg.tolerance;
  while (budget > 0) {
    walked = seg.outline.Next(walked);
    const double distance = Distance(seg.V(walked), start);
    if (distance < farthest - seg.backtrack) {
      piece->last = seg.outline.Previous(walked);
      FinishInitialLine(seg, piece);
      return;
    }
    if (walked == seg.stop) {
      piece->last = walked;
      FinishInitialLine(seg, piece);
      return;
    }
    farthest = distance;
    budget -= seg.Len(walked);
  }
  int32_t accepted = walked;
  double previousDirection = kNoDirection;
  for (int32_t candidate = walked, steps = 0; steps <= seg.outline.count;
       candidate = seg.outline.Next(candidate), ++steps) {
    const double direction = DirectionOf(seg.V(candidate) - start);
    if (candidate != seg.stop &&
        std::fabs(NormalizeAngle(direction - previousDirection)) <= kDirectionScanStep) {
      continue;
    }
    previousDirection = direction;
    if (CheckCandidate(seg, piece, candidate, &accepted, &farthest) == CandidateResult::kDecided) {
      FinishInitialLine(seg, piece);
      return;
    }
  }
  piece->last = accepted;
  FinishInitialLine(seg, piece);
}

// The chord whose sagitta is the tolerance; sides longer than it can pass
// closer to the centre than the tolerance allows. A circle smaller than that
// has no such chord.
double SagittaChordLimit(double radius, double tolerance) {
  const double radicand = radius * radius - (radius - tolerance) * (radius - tolerance);
  if (radicand < 0) return std::numeric_limits<double>::infinity();
  return 2 * std::sqrt(radicand);
}

void GrowAlongCircle(const Segmenter& seg, FitPrimitive* grown) {
  const int32_t first = grown->first;
  const Point2 start = seg.V(first);
  const Point2 centre{grown->arc.centreX, grown->arc.centreY};
  const double radius = grown->arc.radius;
  const double tol = seg.tolerance;
  const double chordLimit = SagittaChordLimit(radius, tol);
  double walkedLength = 0;
  double deviation = 0;
  double farthest = 0;
  int32_t previous = first;
  int32_t vertex = seg.outline.Next(first);
  bool stopped = false;
  for (int32_t steps = 0; steps < seg.outline.count; ++steps) {
    walkedLength += seg.Len(vertex);
    const Point2 atVertex = seg.V(vertex);
    // Past a quarter turn from the start.
    if (Dot(atVertex - centre, start - centre) < 0) {
      stopped = true;
      break;
    }
    const double radialError = Distance(atVertex, centre) - radius;
    if (std::fabs(radialError) > tol) {
      stopped = true;
      break;
    }
    deviation += radialError;
    if (std::fabs(deviation) > kMaxSummedDeviationTolerances * tol) {
      stopped = true;
      break;
    }
    if (walkedLength > tol) {
      const double fromStart = Distance(atVertex, start);
      if (fromStart < farthest - seg.backtrack) {
        stopped = true;
        break;
      }
      farthest = fromStart;
    }
    const Point2 atPrevious = seg.V(previous);
    if (seg.Len(vertex) > chordLimit && Dot(atVertex - atPrevious, atVertex - centre) > 0 &&
        Dot(atVertex - atPrevious, atPrevious - centre) < 0) {
      // The side passes the point of the circle nearest to it.
      const double sideError = DistanceFromLine(centre, atPrevious, atVertex) - radius;
      if (std::fabs(sideError) > tol) {
        stopped = true;
        break;
      }
      deviation += sideError;
      if (std::fabs(deviation) > kMaxSummedDeviationTolerances * tol) {
        stopped = true;
        break;
      }
    }
    if (vertex == seg.stop) break;
    previous = vertex;
    vertex = seg.outline.Next(vertex);
  }
  if (stopped) {
    grown->last = previous;
    walkedLength -= seg.Len(vertex);
  } else {
    grown->last = vertex;
  }
  if (grown->last == first) {
    grown->len = 0;
    grown->arc.arcLength = 0;
    return;
  }
  grown->len = static_cast<float>(walkedLength);
  const double startDirection = DirectionOf(start - centre);
  const double endDirection = DirectionOf(seg.V(grown->last) - centre);
  const double sweep = NormalizeAngle(endDirection - startDirection);
  const double quarter = sweep > 0 ? kRightAngle : -kRightAngle;
  grown->arc.sweep = static_cast<float>(sweep);
  grown->arc.arcLength = static_cast<float>(radius * std::fabs(sweep));
  grown->arc.startAngle = static_cast<float>(NormalizeAngle(startDirection + quarter));
  grown->arc.endAngle = static_cast<float>(NormalizeAngle(endDirection + quarter));
}

// Whether the arc took the piece farther than its initial line.
bool GrowArc(const Segmenter& seg, FitPrimitive* piece) {
  FitPrimitive candidate = *piece;
  bool grown = false;
  for (int32_t steps = 0; steps < seg.outline.count; ++steps) {
    if (!FitCircleThroughPiece(seg, candidate.first, candidate.last, candidate.len, &candidate.arc))
      return grown;
    GrowAlongCircle(seg, &candidate);
    if (!(candidate.len > piece->len &&
          candidate.arc.arcLength - piece->arc.arcLength > -kArcShortfallTolerances * seg.tolerance)) {
      return grown;
    }
    *piece = candidate;
    grown = true;
    if (piece->last == seg.stop) return grown;
  }
  return grown;
}

void TrimHook(const Segmenter& seg, FitPrimitive* piece) {
  const double tol = seg.tolerance;
  double window = ClampWindow(kHookWindowShare * piece->len, kHookWindowMinTolerances * tol,
                              kHookWindowMaxTolerances * tol);
  FitPrimitive trimmed = *piece;
  if (!(kHookMinPieceTolerances * tol < trimmed.len && seg.Len(trimmed.last) < window &&
        kHookMinRadiusTolerances * tol < trimmed.arc.radius))
    return;
  const Point2 endVertex = seg.V(piece->last);
  const Point2 tangent = UnitAt(piece->arc.endAngle);
  double best = 0;
  int32_t bestEnd = piece->last;
  float bestLen = piece->len;
  int32_t end = piece->last;
  for (;;) {
    window -= seg.Len(end);
    trimmed.len = static_cast<float>(trimmed.len - seg.Len(end));
    end = seg.outline.Previous(end);
    // Never trims the piece down to nothing.
    if (end == piece->first) break;
    const double ahead = Dot(seg.V(end) - endVertex, tangent);
    if (ahead <= -kHookBackTolerances * tol) break;
    if (ahead > best) {
      best = ahead;
      bestLen = trimmed.len;
      bestEnd = end;
    }
    if (!(kHookMinPieceTolerances * tol < trimmed.len && seg.Len(end) < window)) break;
  }
  if (bestEnd == piece->last) return;
  piece->last = bestEnd;
  piece->len = bestLen;
  SetArcFlag(piece, FitCircleThroughPiece(seg, piece->first, bestEnd, bestLen, &piece->arc));
}

double EndError(const Segmenter& seg, const FitPrimitive& piece) {
  const double window =
      std::min(kEndErrorWindowShare * piece.len, kEndErrorWindowMaxTolerances * seg.tolerance);
  int32_t vertex = piece.last;
  if (seg.Len(vertex) > window) return 0;
  const Point2 centre{piece.arc.centreX, piece.arc.centreY};
  const Point2 from = seg.V(piece.first);
  const Point2 to = seg.V(piece.last);
  double remaining = window;
  double sum = 0;
  double weights = 0;
  while (vertex != piece.first && seg.Len(vertex) <= remaining) {
    remaining -= seg.Len(vertex);
    vertex = seg.outline.Previous(vertex);
    const double deviation = IsCurve(piece) ? Distance(seg.V(vertex), centre) - piece.arc.radius
                                            : DistanceFromLine(seg.V(vertex), from, to);
    sum += seg.outline.Weight(vertex) * deviation * deviation;
    weights += seg.outline.Weight(vertex);
  }
  return weights > kMinWeightSum ? sum / weights : 0;
}

void TrimEndError(const Segmenter& seg, FitPrimitive* piece) {
  const double tol = seg.tolerance;
  double window = ClampWindow(kTrimWindowShare * piece->len, kTrimWindowMinTolerances * tol,
                              kTrimWindowMaxTolerances * tol);
  FitPrimitive trimmed = *piece;
  if (!(kTrimMinPieceTolerances * tol < trimmed.len && seg.Len(trimmed.last) < window &&
        kTrimMinRadiusTolerances * tol < trimmed.arc.radius))
    return;
  // The arc growth leaves the flag of the initial line on a piece that holds
  // a circle; measured against its chord, a grown arc always looks poor at
  // its end and would lose its last vertices, which end a corner arc short of
  // the side that follows, with a kink there. It is measured as what it is.
  FitPrimitive measured = *piece;
  SetArcFlag(&measured, piece->arc.radius < kStraightRadius);
  double error = EndError(seg, measured);
  int32_t end = piece->last;
  for (;;) {
    window -= seg.Len(end);
    trimmed.len = static_cast<float>(trimmed.len - seg.Len(end));
    end = seg.outline.Previous(end);
    if (end == piece->first) break;
    trimmed.last = end;
    SetArcFlag(&trimmed, FitCircleThroughPiece(seg, trimmed.first, end, trimmed.len, &trimmed.arc));
    if (trimmed.arc.radius <= kTrimMinRadiusTolerances * tol) break;
    const double trimmedError = EndError(seg, trimmed);
    if (std::fabs(error) < kSmallEndErrorTolerances * tol &&
        error - trimmedError < kMinEndErrorGainTolerances * tol)
      break;
    error = trimmedError;
    *piece = trimmed;
    if (!(kTrimMinPieceTolerances * tol < trimmed.len && seg.Len(end) < window)) break;
  }
}

// How far a circular arc stands off its chord.
double Sagitta(const ArcGeometry& arc) {
  return arc.radius * (1 - std::cos(std::fabs(static_cast<double>(arc.sweep)) / 2));
}

void ExtendToMinimumLength(const Segmenter& seg, FitPrimitive* piece) {
  int32_t end = piece->last;
  while (piece->len < seg.tolerance && end != seg.stop) {
    end = seg.outline.Next(end);
    piece->len = static_cast<float>(piece->len + seg.Len(end));
  }
  if (end == piece->last && IsCurve(*piece)) return;
  piece->last = end;
  SetArcFlag(piece, FitCircleThroughPiece(seg, piece->first, end, piece->len, &piece->arc));
}

// A rest of the outline shorter than the tolerance, left between the piece's
// end and the stop index, would become a piece of its own of under the
// minimum length, with nothing left to extend it: at a closed loop's start
// corner a stub that the joins then curl. Within a tolerance of the piece's
// end, it joins the piece instead.
void TakeShortRest(const Segmenter& seg, FitPrimitive* piece) {
  if (piece->last == seg.stop) return;
  const double rest = PolygonLength(seg, piece->last, seg.stop);
  if (!(rest < seg.tolerance)) return;
  piece->last = seg.stop;
  if (!IsCurve(*piece)) {
    FinishInitialLine(seg, piece);
    return;
  }
  piece->len = static_cast<float>(piece->len + rest);
  SetArcFlag(piece, FitCircleThroughPiece(seg, piece->first, piece->last, piece->len, &piece->arc));
}

// A piece that no circle took farther than its initial line is a line within
// the tolerance; the trims and the minimum length then refit it as the circle
// through its ends and middle. When that circle bends off the chord by less
// than half the tolerance and turns by under 5 degrees, the bend is one
// vertex of a corner arc that the line took in at an end, not a curve: drawn
// as one, the side bulges and meets the corner with a jump in curvature. It
// stays straight.
void KeepNearlyStraightLine(const Segmenter& seg, FitPrimitive* piece) {
  if (!IsCurve(*piece)) return;
  if (!(Sagitta(piece->arc) < kMinLineBendTolerances * seg.tolerance &&
        std::fabs(piece->arc.sweep) < kMaxNearlyStraightSweep))
    return;
  FinishInitialLine(seg, piece);
}

void CheckArc(FitPrimitive* piece) {
  if (!IsCurve(*piece)) return;
  if (piece->arc.radius < kMaxArcRadius && std::fabs(piece->arc.sweep) > kMinArcSweep) return;
  SetArcFlag(piece, false);  // the geometry values stay
}

void SetControlPoints(const Segmenter& seg, FitPrimitive* piece) {
  const Point2 p0 = seg.V(piece->first);
  const Point2 p3 = seg.V(piece->last);
  double handle = kStraightHandleShare * piece->arc.arcLength;
  if (IsCurve(*piece)) {
    const double halfSweep = std::fabs(piece->arc.sweep) / 2;
    if (halfSweep < kMinHalfSweep) {
      SetArcFlag(piece, false);
    } else {
      // 4/3 radius tan(|sweep| / 4).
      handle = (1 - std::cos(halfSweep)) * piece->arc.radius / 0.75 / std::sin(halfSweep);
    }
  }
  piece->p0 = ToRealPoint(p0);
  piece->p1 = ToRealPoint(p0 + handle * UnitAt(piece->arc.startAngle));
  piece->p2 = ToRealPoint(p3 - handle * UnitAt(piece->arc.endAngle));
  piece->p3 = ToRealPoint(p3);
}

void BuildPiece(const Segmenter& seg, FitPrimitive* piece) {
  BuildInitialLine(seg, piece);
  const bool grown = GrowArc(seg, piece);
  TrimHook(seg, piece);
  TrimEndError(seg, piece);
  ExtendToMinimumLength(seg, piece);
  TakeShortRest(seg, piece);
  if (!grown) KeepNearlyStraightLine(seg, piece);
  CheckArc(piece);
  // Every piece moves on by at least one vertex, so the loop always ends.
  if (piece->last == piece->first && piece->first != seg.stop) {
    piece->last = seg.outline.Next(piece->first);
    FinishInitialLine(seg, piece);
  }
}

// A closed loop has no ends of its own, so its pieces start at its sharpest
// corner when it has one, else where a long side begins: started
// elsewhere, the loop's last piece ends wherever the walk around happens to
// stop, which at a tip leaves a short arc over the tip instead of a corner,
// and inside a rounded corner splits the arc there and bends the side that
// follows.
void StartAtSharpestCorner(const Outline& outline) {
  int32_t sharpest = -1;
  int32_t longest = 0;
  double largestTurn = kMinStartCornerTurn;
  double longestSide = 0;
  for (int32_t i = 0; i < outline.count; ++i) {
    const Point2 in = outline.At(i) - outline.At(outline.Previous(i));
    const Point2 out = outline.At(outline.Next(i)) - outline.At(i);
    if (Dot(out, out) > longestSide) {
      longestSide = Dot(out, out);
      longest = i;
    }
    if (Dot(in, in) == 0 || Dot(out, out) == 0) continue;
    const double turn = std::fabs(NormalizeAngle(DirectionOf(out) - DirectionOf(in)));
    if (turn > largestTurn) {
      largestTurn = turn;
      sharpest = i;
    }
  }
  double perimeter = 0;
  for (int32_t i = 0; i < outline.count; ++i)
    perimeter += Distance(outline.At(outline.Next(i)), outline.At(i));
  int32_t start = 0;
  if (sharpest >= 0) {
    start = sharpest;
  } else if (std::sqrt(longestSide) >= kMinStartSideShare * perimeter) {
    start = longest;
  }
  std::rotate(outline.vertices, outline.vertices + start, outline.vertices + outline.count);
}

}  // namespace

ErrorCode SegmentOutline(const Outline& outline, double tolerance, ChunkedRecordList<FitPrimitive>* pieces) {
  const Segmenter seg{outline, tolerance, BacktrackAllowance(tolerance), outline.StopIndex()};
  FitPrimitive working{};
  working.last = 0;
  for (int32_t count = 0; count <= outline.count; ++count) {
    working.first = working.last;
    BuildPiece(seg, &working);
    SetControlPoints(seg, &working);
    if (ErrorCode error = pieces->Append(working)) return error;
    if (working.last == seg.stop) break;
  }
  return kNoError;
}

ErrorCode SegmentContourOutline(MemHandle points, bool cyclic, double tolerance, MemHandle* primitives) {
  *primitives = 0;
  if (points == 0) return kNoError;
  size_t size = 0;
  if (ErrorCode error = suites::Memory()->GetHandleSize(points, &size)) return error;
  const auto count = static_cast<int32_t>(size / sizeof(OutlinePoint));
  if (count < (cyclic ? 3 : 2)) return kNoError;
  HandleLock lock;
  if (ErrorCode error = lock.Lock(points)) return error;
  const Outline outline{lock.As<OutlinePoint>(), count, cyclic};
  if (cyclic) StartAtSharpestCorner(outline);
  ComputeLengthsAndWeights(outline);
  ChunkedRecordList<FitPrimitive> pieces(kPrimitiveChunk);
  if (ErrorCode error = pieces.Create()) return error;
  if (ErrorCode error = SegmentOutline(outline, tolerance, &pieces)) return error;
  if (ErrorCode error = lock.Unlock()) return error;
  if (cyclic && pieces.Count() < 2) return kNoError;
  return pieces.Take(primitives);
}

}  // namespace contorneum
