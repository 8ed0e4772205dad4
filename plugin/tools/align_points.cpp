// Aligning the selection: each run of consecutive selected anchors becomes
// one straight segment on the line fitted through the selection (or along the
// reference direction); its end anchors slide along their neighbouring
// segments onto the line when those meet it steeply enough, else move
// straight across onto it. Also the two reads that take the tolerance and the
// angle from the selection.
#include "tools/align_points.h"

#include <cmath>
#include <cstring>

#include "frame/host_suites.h"
#include "tools/align_flags.h"
#include "tools/align_line.h"
#include "tools/angle_units.h"
#include "tools/art_filters.h"
#include "tools/art_walk.h"
#include "tools/path_walks.h"
#include "tools/selection_bits.h"
#include "tools/undo_texts.h"

namespace contorneum {

namespace {

// Smallest angle at which an end anchor slides along its neighbouring line
// rather than moving straight across: sin 10 degrees.
constexpr double kSlideSine = 0.17364817766693;
// Lines nearer parallel than this have no usable intersection.
constexpr double kParallel = 0.00001;
// Added to a measured tolerance so that the measured points pass it.
constexpr double kToleranceMargin = 0.01;

bool SamePoint(RealPoint a, RealPoint b) {
  return a.h == b.h && a.v == b.v;
}

ErrorCode ReadSegment(ArtHandle path, int32_t index, PathSegment* segment) {
  return suites::Path()->GetPathSegments(path, static_cast<int16_t>(index), 1, segment);
}

// The unit direction along which the path arrives at the anchor (backwards)
// or leaves it: from the first of its own handle, then the neighbours' handles
// and anchors in path order, that differs from the anchor. The search goes
// once around a closed path; an open path ends at its end anchors, which have
// no neighbour beyond them. *found is false when every point met coincides.
ErrorCode NeighbourDirection(ArtHandle path, int32_t count, bool closed, int32_t anchor,
                             const PathSegment& end, bool backwards, AlignVector* direction, bool* found) {
  *found = false;
  auto take = [&](RealPoint point) {
    if (SamePoint(point, end.p)) return false;
    const AlignVector d = ToAlignVector(end.p) - ToAlignVector(point);
    const double length = Length(d);
    if (!(length > 0) || !std::isfinite(length)) return false;
    *direction = (1.0 / length) * d;
    *found = true;
    return true;
  };
  if (take(backwards ? end.in : end.out)) return kNoError;
  for (int32_t step = 1; step < count; ++step) {
    int32_t index = backwards ? anchor - step : anchor + step;
    if (index < 0 || index >= count) {
      if (!closed) return kNoError;
      index = backwards ? index + count : index - count;
    }
    PathSegment neighbour{};
    if (ErrorCode error = ReadSegment(path, index, &neighbour)) return error;
    const RealPoint nearHandle = backwards ? neighbour.out : neighbour.in;
    const RealPoint farHandle = backwards ? neighbour.in : neighbour.out;
    if (take(nearHandle) || take(neighbour.p) || take(farHandle)) return kNoError;
  }
  return kNoError;
}

RealPoint Shifted(RealPoint point, AlignVector shift) {
  return ToRealPoint(ToAlignVector(point) + shift);
}

// The shift that moves p perpendicularly onto the line.
AlignVector ShiftOntoLine(const AlignLine& line, RealPoint p) {
  const AlignVector point = ToAlignVector(p);
  return ProjectOntoLine(line, point) - point;
}

// Moves an end anchor of a run onto the line. `handle` is the handle on the
// run's outer side (in for the first anchor, out for the last); `inner` the
// other one, moved too when the run is this single anchor.
void MoveEndOntoLine(const AlignLine& line, PathSegment* end, RealPoint PathSegment::*handle,
                     RealPoint PathSegment::*inner, bool single, bool slide, AlignVector direction) {
  const bool ownHandle = !SamePoint(end->*handle, end->p);
  const bool ownInner = !SamePoint(end->*inner, end->p);
  const double sine = Cross(direction, line.direction);
  if (slide && std::fabs(sine) >= kSlideSine && std::fabs(sine) >= kParallel) {
    // Along the neighbouring segment to where it meets the line: the segment
    // keeps its direction.
    const double t = AcrossLine(line, ToAlignVector(end->p));
    const RealPoint moved = ToRealPoint(ToAlignVector(end->p) + (-t / sine) * direction);
    end->p = moved;
    if (!ownHandle) end->*handle = moved;
    // A lone anchor's other handle goes with it when it lay on the anchor:
    // left behind, it would bend the straight segment on that side.
    if (single && !ownInner) end->*inner = moved;
    return;
  }
  const AlignVector shift = ShiftOntoLine(line, end->p);
  end->p = Shifted(end->p, shift);
  end->*handle = Shifted(end->*handle, shift);
  if (single) end->*inner = Shifted(end->*inner, shift);
}

// A smooth end anchor keeps its outer handle tangent to the new segment.
void AlignSmoothHandle(const AlignLine& line, PathSegment* end, RealPoint PathSegment::*handle,
                       bool hadHandle) {
  if (end->corner) return;
  if (!hadHandle) {
    end->*handle = end->p;
  } else {
    end->*handle = Shifted(end->*handle, ShiftOntoLine(line, end->*handle));
  }
}

struct AlignContext {
  AlignLine line;
};

// Aligns the run from anchor f to anchor l (l before f when the run passes
// anchor 0 of a closed path) and deletes the anchors between them. Returns
// how many anchors were deleted before index f and after it.
ErrorCode AlignRun(const AlignLine& line, ArtHandle path, int32_t count, bool closed, int32_t f, int32_t l,
                   AlignFlags* flags, int32_t* removedBefore, int32_t* removedAfter) {
  *removedBefore = *removedAfter = 0;
  PathSegment first{};
  PathSegment last{};
  if (ErrorCode error = ReadSegment(path, f, &first)) return error;
  if (ErrorCode error = ReadSegment(path, l, &last)) return error;
  const bool single = f == l;
  const bool firstHadIn = !SamePoint(first.in, first.p);
  const bool lastHadOut = !SamePoint(last.out, last.p);

  AlignVector incoming;
  bool slideFirst = false;
  if (ErrorCode error = NeighbourDirection(path, count, closed, f, first, true, &incoming, &slideFirst))
    return error;
  MoveEndOntoLine(line, &first, &PathSegment::in, &PathSegment::out, single, slideFirst, incoming);
  if (single) return suites::Path()->SetPathSegments(path, static_cast<int16_t>(f), 1, &first);
  AlignSmoothHandle(line, &first, &PathSegment::in, firstHadIn);

  AlignVector outgoing;
  bool slideLast = false;
  if (ErrorCode error = NeighbourDirection(path, count, closed, l, last, false, &outgoing, &slideLast))
    return error;
  MoveEndOntoLine(line, &last, &PathSegment::out, &PathSegment::in, false, slideLast, outgoing);
  AlignSmoothHandle(line, &last, &PathSegment::out, lastHadOut);

  first.out = first.p;
  last.in = last.p;
  const PathSuite& paths = *suites::Path();
  if (ErrorCode error = paths.SetPathSegments(path, static_cast<int16_t>(f), 1, &first)) return error;
  if (ErrorCode error = paths.SetPathSegments(path, static_cast<int16_t>(l), 1, &last)) return error;
  if (f < l) {
    const int32_t between = l - f - 1;
    if (between > 0) {
      if (ErrorCode error =
              paths.DeletePathSegments(path, static_cast<int16_t>(f + 1), static_cast<int16_t>(between)))
        return error;
      flags->Remove(f + 1, between);
    }
    *removedAfter = between;
    return kNoError;
  }
  // Across anchor 0: cut the path after f, then drop the anchors before l.
  const int32_t tail = count - 1 - f;
  if (ErrorCode error = paths.SetPathSegmentCount(path, f + 1)) return error;
  flags->Remove(f + 1, tail);
  if (l > 0) {
    if (ErrorCode error = paths.DeletePathSegments(path, 0, static_cast<int16_t>(l))) return error;
    flags->Remove(0, l);
  }
  *removedAfter = tail;
  *removedBefore = l;
  return kNoError;
}

ErrorCode AlignPath(ArtHandle path, void* data) {
  const AlignLine& line = static_cast<AlignContext*>(data)->line;
  SelectionBitsBlock bits;
  if (ErrorCode error = bits.Read(path)) return error;
  int32_t count = bits.size();
  if (count <= 0) return kNoError;
  bool closed = false;
  if (ErrorCode error = suites::Path()->GetPathClosed(path, &closed)) return error;
  AlignFlags flags;
  if (ErrorCode error = flags.Read(path)) return error;
  const int32_t countBefore = count;
  // bits mirrors the path's anchors as runs are collapsed.
  auto selected = [&](int32_t i) { return (bits[i] & kBitAnchor) != 0; };
  auto forget = [&](int32_t first, int32_t removed) {
    std::memmove(bits.data() + first, bits.data() + first + removed,
                 static_cast<size_t>(count - first - removed));
    count -= removed;
  };

  int32_t all = 0;
  while (all < count && selected(all)) ++all;
  int32_t start = 0;
  int32_t stop = count;  // the scan ends before this anchor
  if (closed && all < count && selected(0) && selected(count - 1)) {
    // The run through anchor 0 starts among the last anchors.
    int32_t f = count - 1;
    while (selected(f - 1)) --f;
    const int32_t l = all - 1;
    int32_t before = 0;
    int32_t after = 0;
    if (ErrorCode error = AlignRun(line, path, count, closed, f, l, &flags, &before, &after)) return error;
    forget(f + 1, after);
    forget(0, before);
    start = 1;          // just after the run's last anchor, now anchor 0
    stop = f - before;  // the run's first anchor
  }
  for (int32_t i = start; i < stop;) {
    if (!selected(i)) {
      ++i;
      continue;
    }
    int32_t l = i;
    while (l + 1 < stop && selected(l + 1)) ++l;
    int32_t before = 0;
    int32_t after = 0;
    if (ErrorCode error = AlignRun(line, path, count, closed, i, l, &flags, &before, &after)) return error;
    forget(i + 1, after);
    stop -= after;
    i += l > i ? 2 : 1;
  }
  // The flags follow the anchors, so that the segments already reported stay
  // reported and no other segment takes their marks.
  if (flags.present() && count != countBefore) return flags.Write(path, count);
  return kNoError;
}

// The alignment line: the fitted line, or the reference direction through the
// mean across offset of the selection.
ErrorCode BuildAlignLine(ArtHandle root, AlignLine* line, bool* built) {
  *built = false;
  if (!UseReferenceAngle()) return FitSelectedLine(root, line, built);
  *line = AlignLine{};
  const AlignVector direction = ReferenceDirection();
  StartSums(line, AlignVector{}, direction);
  if (ErrorCode error = FeedSelectedPoints(root, line)) return error;
  *built = MeanAcrossLine(line);
  return kNoError;
}

struct LongestSegment {
  double length = 0;
  AlignVector first;
  AlignVector second;
};

ErrorCode FindLongestSelectedSegment(ArtHandle path, void* data) {
  LongestSegment& longest = *static_cast<LongestSegment*>(data);
  SelectionBitsBlock bits;
  if (ErrorCode error = bits.Read(path)) return error;
  const int32_t count = bits.size();
  if (count < 2) return kNoError;
  bool closed = false;
  if (ErrorCode error = suites::Path()->GetPathClosed(path, &closed)) return error;
  const int32_t segments = closed ? count : count - 1;
  PathSegment from{};
  if (ErrorCode error = ReadSegment(path, 0, &from)) return error;
  for (int32_t a = 0; a < segments; ++a) {
    const int32_t b = a + 1 < count ? a + 1 : 0;
    PathSegment to{};
    if (ErrorCode error = ReadSegment(path, b, &to)) return error;
    if ((bits[a] & kBitAnchor) != 0 && (bits[b] & kBitAnchor) != 0) {
      const double length = Length(ToAlignVector(to.p) - ToAlignVector(from.p));
      if (length > kAlignDegenerate && std::isfinite(length) && length > longest.length) {
        longest = {length, ToAlignVector(from.p), ToAlignVector(to.p)};
      }
    }
    from = to;
  }
  return kNoError;
}

}  // namespace

ErrorCode AlignPoints(ArtHandle root, bool* aligned) {
  *aligned = false;
  if (!AnythingSelected(root)) return kNoError;
  AlignContext context;
  bool built = false;
  if (ErrorCode error = BuildAlignLine(root, &context.line, &built)) return error;
  if (!built || !IsFinite(context.line.point) || !IsFinite(context.line.direction)) return kNoError;
  if (root == nullptr) {
    if (ErrorCode error = SetUndoTexts()) return error;
  }
  if (ErrorCode error = WalkPaths(root, PathScope::kSelection, AlignPath, &context)) return error;
  *aligned = true;
  return kNoError;
}

ErrorCode ReadAlignTolerance(ArtHandle root, double* tolerance, bool* found) {
  *found = false;
  if (!AnythingSelected(root)) return kNoError;
  LongestSegment longest;
  if (ErrorCode error = WalkPaths(root, PathScope::kSelection, FindLongestSelectedSegment, &longest))
    return error;
  if (!(longest.length > 0)) return kNoError;

  AlignLine line;
  if (UseReferenceAngle()) {
    StartSums(&line, 0.5 * (longest.first + longest.second), ReferenceDirection());
  } else {
    const AlignVector d = longest.first - longest.second;
    const double length = Length(d);
    if (!(length > kAlignDegenerate)) return kNoError;
    StartSums(&line, longest.second, (1.0 / length) * d);
  }
  line.point = line.origin;
  if (ErrorCode error = FeedSelectedPoints(root, &line)) return error;
  const double measured = line.farthest + kToleranceMargin;
  if (!std::isfinite(measured)) return kNoError;
  *tolerance = measured;
  *found = true;
  return kNoError;
}

ErrorCode ReadAverageAngle(ArtHandle root, double* angle, bool* found) {
  *found = false;
  AlignLine line;
  bool fitted = false;
  if (ErrorCode error = FitSelectedLine(root, &line, &fitted)) return error;
  if (!fitted) return kNoError;
  double degrees = std::atan2(line.direction.y, line.direction.x) * kRadiansToDegrees;
  if (degrees > 90) degrees -= 180;
  if (degrees < -90) degrees += 180;
  if (!std::isfinite(degrees)) return kNoError;
  *angle = degrees;
  *found = true;
  return kNoError;
}

}  // namespace contorneum
