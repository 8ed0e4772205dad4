#include "curves/arc_segmentation.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "curves/three_point_circle.h"
#include "raster/handle_lock.h"

namespace contorneum {
namespace {

// The initial line may walk this many tolerances before it scans directions.
constexpr double kInitialWalk = 2.5;
// A direction larger than any atan2, so that the first candidate is checked.
constexpr double kNoDirection = 1e8;
// Arc growth stops when the radial deviations add up to this many tolerances.
constexpr double kMaxAccumulatedDeviation = 8;
// An arc that ends shorter than the line by more than this much (in
// tolerances) is not taken.
constexpr double kArcShortfall = 0.1;
// The hook trim: window 0.3 of the piece within 2.5 .. 7 tolerances.
constexpr double kHookWindowShare = 0.3;
constexpr double kHookWindowMin = 2.5;
constexpr double kHookWindowMax = 7;
constexpr double kHookMinLength = 2;
constexpr double kHookMinRadius = 3;
constexpr double kHookBackward = 0.5;
// The error trim: window 0.167 of the piece within 2 .. 4.5 tolerances.
constexpr double kErrorWindowShare = 0.167;
constexpr double kErrorWindowMin = 2;
constexpr double kErrorWindowMax = 4.5;
constexpr double kErrorMinLength = 3;
constexpr double kErrorMinRadius = 4;
constexpr double kErrorSmall = 0.4;
constexpr double kErrorGain = 0.15;
// The end error looks back over 0.2 of the piece, at most 7 tolerances.
constexpr double kEndWindowShare = 0.2;
constexpr double kEndWindowMax = 7;
constexpr double kMinWeightSum = 1e-8;
// Handles of a straight piece lie at 0.2 of its length.
constexpr double kStraightHandleShare = 0.2;
constexpr double kMinHalfSweep = 1e-8;
// A line is refitted as a circle only when the circle bends off its chord by
// at least this many tolerances.
constexpr double kMinLineBend = 0.5;
// ... or when it turns by 5 degrees or more (a small corner arc, or a part
// of a large circle).
constexpr double kMaxLineSweep = 0.087266462599716;
// A closed loop starts at a vertex turning by more than 45 degrees, if any,
// else at a side of at least an eighth of its length (a circle has neither).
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
  const Point2 s = seg.V(first);
  const Point2 end = seg.V(accepted);
  double u = Distance(end, s);
  int32_t k = seg.outline.Next(accepted);
  for (int32_t steps = 0; steps < seg.outline.count; ++steps) {
    if (k == candidate) break;
    if (DistanceFromLine(seg.V(k), s, end) > seg.tolerance) break;
    const double distance = Distance(seg.V(k), s);
    if (distance < u - seg.backtrack) break;
    u = distance;
    k = seg.outline.Next(k);
  }
  int32_t last = seg.outline.Previous(k);
  if (last == first) last = seg.outline.Next(first);
  return last;
}

enum class CandidateResult { kPassed, kDecided };

// Checks the candidate end w against the chord from S to v(w); on a decision
// the piece's last is set.
CandidateResult CheckCandidate(const Segmenter& seg, FitPrimitive* piece, int32_t w, int32_t* accepted,
                               double* u) {
  const int32_t first = piece->first;
  const Point2 s = seg.V(first);
  const Point2 end = seg.V(w);
  for (int32_t i = seg.outline.Next(first), steps = 0; steps < seg.outline.count;
       i = seg.outline.Next(i), ++steps) {
    // Compared as array indices, as the walk never wraps before the stop.
    if (i >= *accepted) {
      const double distance = Distance(seg.V(i), s);
      if (distance < *u - seg.backtrack) {
        piece->last = seg.outline.Previous(i);
        return CandidateResult::kDecided;
      }
      *u = distance;
    }
    if (i == w) {
      if (w == seg.stop) {
        piece->last = w;
        return CandidateResult::kDecided;
      }
      *accepted = w;
      return CandidateResult::kPassed;
    }
    if (DistanceFromLine(seg.V(i), s, end) <= seg.tolerance) continue;
    piece->last = *accepted == w ? w : WalkAlongAcceptedLine(seg, first, *accepted, w);
    return CandidateResult::kDecided;
  }
  piece->last = w;
  return CandidateResult::kDecided;
}

void BuildInitialLine(const Segmenter& seg, FitPrimitive* piece) {
  const int32_t first = piece->first;
  const Point2 s = seg.V(first);
  double u = 0;
  int32_t b = first;
  double budget = kInitialWalk * seg.tolerance;
  while (budget > 0) {
    b = seg.outline.Next(b);
    const double distance = Distance(seg.V(b), s);
    if (distance < u - seg.backtrack) {
      piece->last = seg.outline.Previous(b);
      FinishInitialLine(seg, piece);
      return;
    }
    if (b == seg.stop) {
      piece->last = b;
      FinishInitialLine(seg, piece);
      return;
    }
    u = distance;
    budget -= seg.Len(b);
  }
  int32_t accepted = b;
  double previousDirection = kNoDirection;
  for (int32_t w = b, steps = 0; steps <= seg.outline.count; w = seg.outline.Next(w), ++steps) {
    const double direction = DirectionOf(seg.V(w) - s);
    if (w != seg.stop && std::fabs(NormalizeAngle(direction - previousDirection)) <= kDirectionScanStep) {
      continue;
    }
    previousDirection = direction;
    if (CheckCandidate(seg, piece, w, &accepted, &u) == CandidateResult::kDecided) {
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

void GrowAlongCircle(const Segmenter& seg, FitPrimitive* s) {
  const int32_t first = s->first;
  const Point2 start = seg.V(first);
  const Point2 centre{s->arc.centreX, s->arc.centreY};
  const double radius = s->arc.radius;
  const double tol = seg.tolerance;
  const double chordLimit = SagittaChordLimit(radius, tol);
  double sum = 0;
  double deviation = 0;
  double far = 0;
  int32_t q = first;
  int32_t b = seg.outline.Next(first);
  bool stopped = false;
  for (int32_t steps = 0; steps < seg.outline.count; ++steps) {
    sum += seg.Len(b);
    const Point2 vb = seg.V(b);
    // Past a quarter turn from the start.
    if (Dot(vb - centre, start - centre) < 0) {
      stopped = true;
      break;
    }
    const double e = Distance(vb, centre) - radius;
    if (std::fabs(e) > tol) {
      stopped = true;
      break;
    }
    deviation += e;
    if (std::fabs(deviation) > kMaxAccumulatedDeviation * tol) {
      stopped = true;
      break;
    }
    if (sum > tol) {
      const double d = Distance(vb, start);
      if (d < far - seg.backtrack) {
        stopped = true;
        break;
      }
      far = d;
    }
    const Point2 vq = seg.V(q);
    if (seg.Len(b) > chordLimit && Dot(vb - vq, vb - centre) > 0 && Dot(vb - vq, vq - centre) < 0) {
      // The side passes the point of the circle nearest to it.
      const double e2 = DistanceFromLine(centre, vq, vb) - radius;
      if (std::fabs(e2) > tol) {
        stopped = true;
        break;
      }
      deviation += e2;
      if (std::fabs(deviation) > kMaxAccumulatedDeviation * tol) {
        stopped = true;
        break;
      }
    }
    if (b == seg.stop) break;
    q = b;
    b = seg.outline.Next(b);
  }
  if (stopped) {
    s->last = q;
    sum -= seg.Len(b);
  } else {
    s->last = b;
  }
  if (s->last == first) {
    s->len = 0;
    s->arc.arcLength = 0;
    return;
  }
  s->len = static_cast<float>(sum);
  const double startDirection = DirectionOf(start - centre);
  const double endDirection = DirectionOf(seg.V(s->last) - centre);
  const double sweep = NormalizeAngle(endDirection - startDirection);
  const double quarter = sweep > 0 ? kRightAngle : -kRightAngle;
  s->arc.sweep = static_cast<float>(sweep);
  s->arc.arcLength = static_cast<float>(radius * std::fabs(sweep));
  s->arc.startAngle = static_cast<float>(NormalizeAngle(startDirection + quarter));
  s->arc.endAngle = static_cast<float>(NormalizeAngle(endDirection + quarter));
}

// Whether the arc took the piece farther than its initial line.
bool GrowArc(const Segmenter& seg, FitPrimitive* piece) {
  FitPrimitive s = *piece;
  bool grown = false;
  for (int32_t steps = 0; steps < seg.outline.count; ++steps) {
    if (!FitCircleThroughPiece(seg, s.first, s.last, s.len, &s.arc)) return grown;
    GrowAlongCircle(seg, &s);
    if (!(s.len > piece->len && s.arc.arcLength - piece->arc.arcLength > -kArcShortfall * seg.tolerance))
      return grown;
    *piece = s;
    grown = true;
    if (piece->last == seg.stop) return grown;
  }
  return grown;
}

void TrimHook(const Segmenter& seg, FitPrimitive* piece) {
  const double tol = seg.tolerance;
  double m = ClampWindow(kHookWindowShare * piece->len, kHookWindowMin * tol, kHookWindowMax * tol);
  FitPrimitive s = *piece;
  if (!(kHookMinLength * tol < s.len && seg.Len(s.last) < m && kHookMinRadius * tol < s.arc.radius)) return;
  const Point2 endVertex = seg.V(piece->last);
  const Point2 tangent = UnitAt(piece->arc.endAngle);
  double best = 0;
  int32_t bestEnd = piece->last;
  float bestLen = piece->len;
  int32_t l = piece->last;
  for (;;) {
    m -= seg.Len(l);
    s.len = static_cast<float>(s.len - seg.Len(l));
    l = seg.outline.Previous(l);
    // Never trims the piece down to nothing.
    if (l == piece->first) break;
    const double e = Dot(seg.V(l) - endVertex, tangent);
    if (e <= -kHookBackward * tol) break;
    if (e > best) {
      best = e;
      bestLen = s.len;
      bestEnd = l;
    }
    if (!(kHookMinLength * tol < s.len && seg.Len(l) < m)) break;
  }
  if (bestEnd == piece->last) return;
  piece->last = bestEnd;
  piece->len = bestLen;
  SetArcFlag(piece, FitCircleThroughPiece(seg, piece->first, bestEnd, bestLen, &piece->arc));
}

double EndError(const Segmenter& seg, const FitPrimitive& piece) {
  const double window = std::min(kEndWindowShare * piece.len, kEndWindowMax * seg.tolerance);
  int32_t b = piece.last;
  if (seg.Len(b) > window) return 0;
  const Point2 centre{piece.arc.centreX, piece.arc.centreY};
  const Point2 from = seg.V(piece.first);
  const Point2 to = seg.V(piece.last);
  double remaining = window;
  double sum = 0;
  double weights = 0;
  while (b != piece.first && seg.Len(b) <= remaining) {
    remaining -= seg.Len(b);
    b = seg.outline.Previous(b);
    const double deviation =
        IsCurve(piece) ? Distance(seg.V(b), centre) - piece.arc.radius : DistanceFromLine(seg.V(b), from, to);
    sum += seg.outline.Weight(b) * deviation * deviation;
    weights += seg.outline.Weight(b);
  }
  return weights > kMinWeightSum ? sum / weights : 0;
}

void TrimEndError(const Segmenter& seg, FitPrimitive* piece) {
  const double tol = seg.tolerance;
  double m = ClampWindow(kErrorWindowShare * piece->len, kErrorWindowMin * tol, kErrorWindowMax * tol);
  FitPrimitive s = *piece;
  if (!(kErrorMinLength * tol < s.len && seg.Len(s.last) < m && kErrorMinRadius * tol < s.arc.radius)) return;
  // The arc growth leaves the flag of the initial line on a piece that holds
  // a circle; measured against its chord, a grown arc always looks poor at
  // its end and would lose its last vertices, which end a corner arc short of
  // the side that follows, with a kink there. It is measured as what it is.
  FitPrimitive measured = *piece;
  SetArcFlag(&measured, piece->arc.radius < kStraightRadius);
  double error = EndError(seg, measured);
  int32_t l = piece->last;
  for (;;) {
    m -= seg.Len(l);
    s.len = static_cast<float>(s.len - seg.Len(l));
    l = seg.outline.Previous(l);
    if (l == piece->first) break;
    s.last = l;
    SetArcFlag(&s, FitCircleThroughPiece(seg, s.first, l, s.len, &s.arc));
    if (s.arc.radius <= kErrorMinRadius * tol) break;
    const double trimmedError = EndError(seg, s);
    if (std::fabs(error) < kErrorSmall * tol && error - trimmedError < kErrorGain * tol) break;
    error = trimmedError;
    *piece = s;
    if (!(kErrorMinLength * tol < s.len && seg.Len(l) < m)) break;
  }
}

// How far a circular arc stands off its chord.
double Sagitta(const ArcGeometry& arc) {
  return arc.radius * (1 - std::cos(std::fabs(static_cast<double>(arc.sweep)) / 2));
}

void ExtendToMinimumLength(const Segmenter& seg, FitPrimitive* piece) {
  int32_t j = piece->last;
  while (piece->len < seg.tolerance && j != seg.stop) {
    j = seg.outline.Next(j);
    piece->len = static_cast<float>(piece->len + seg.Len(j));
  }
  if (j == piece->last && IsCurve(*piece)) return;
  piece->last = j;
  SetArcFlag(piece, FitCircleThroughPiece(seg, piece->first, j, piece->len, &piece->arc));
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
  if (!(Sagitta(piece->arc) < kMinLineBend * seg.tolerance && std::fabs(piece->arc.sweep) < kMaxLineSweep)) return;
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
  for (int32_t i = 0; i < outline.count; ++i) perimeter += Distance(outline.At(outline.Next(i)), outline.At(i));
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
