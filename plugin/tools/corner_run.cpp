/*
 * Searches a path for short stretches of curve held between two longer straight parts, and tests
 * one such stretch against the lines around it. FindCorner first lists the chord lengths, picks
 * candidates by comparing lengths alone, and hands each to IsCorner, which reads the anchors again
 * for the geometric test. The limits of that test travel in CornerSearchState, filled from the
 * plugin's settings. A host error ends either function at once and goes back to the caller.
 */
#include "tools/corner_run.h"

#include <cmath>

#include "frame/host_block.h"
#include "frame/host_suites.h"
#include "frame/plugin_globals.h"
#include "tools/angle_units.h"
#include "tools/corner_lines.h"
#include "tools/selection_bits.h"

namespace contorneum {

namespace {

// A corner's short pieces, weighted by this, must stay shorter than each of
// the lines around them.
constexpr double kRunWeight = 1.7;

// The host counts anchors in 16 bits, so the narrowing loses nothing as long as index lies below
// the count that ReadShape returned.
ErrorCode ReadSegment(ArtHandle path, int32_t index, PathSegment* segment) {
  return suites::Path()->GetPathSegments(path, static_cast<int16_t>(index), 1, segment);
}

ErrorCode ReadShape(ArtHandle path, int32_t* count, bool* closed) {
  int16_t segments = 0;
  if (ErrorCode error = suites::Path()->GetPathSegmentCount(path, &segments)) return error;
  *count = segments;
  return suites::Path()->GetPathClosed(path, closed);
}

// Within the tolerance of at least one line; a NaN distance is within none.
bool NearALine(const CornerLines& lines, CornerVector point, double tolerance) {
  return DistanceFromFirstLine(lines, point) <= tolerance ||
         DistanceFromSecondLine(lines, point) <= tolerance;
}

// The Bezier curve at t = 1/2, where the points weigh 1, 3, 3 and 1 eighths. With h values 0, 0,
// 8, 8 this gives (0 + 3 * 8 + 8) / 8 = 4.
CornerVector CurveMidpoint(const PathSegment& from, const PathSegment& to) {
  return CornerVector{
      (static_cast<double>(from.p.h) + 3.0 * (static_cast<double>(from.out.h) + to.in.h) + to.p.h) / 8,
      (static_cast<double>(from.p.v) + 3.0 * (static_cast<double>(from.out.v) + to.in.v) + to.p.v) / 8};
}

}  // namespace

CornerSearchState CornerStateFromSettings(ArtHandle root) {
  CornerSearchState state{};
  state.root = root;
  state.tolerance = gGlobals->SharpenTolerance;
  state.minAngleSine = std::sin(gGlobals->SharpenMinAngle * kDegreesToRadians);
  return state;
}

ErrorCode IsCorner(ArtHandle path, int32_t s, int32_t e, const CornerSearchState& state, bool* corner) {
  *corner = false;
  int32_t count = 0;
  bool closed = false;
  if (ErrorCode error = ReadShape(path, &count, &closed)) return error;
  // A run that cannot exist is no corner rather than an error. On a closed path s may exceed e:
  // with 10 anchors, run (8, 1) covers the curves 8-9, 9-0 and 0-1.
  if (s == e || s < 0 || e < 0 || s >= count || e >= count || (!closed && s > e)) return kNoError;
  CornerLines lines;
  bool usable = false;
  if (ErrorCode error = ReadCornerLines(path, count, closed, s, e, &lines, &usable)) return error;
  // The comparison is negated so that a NaN sine is refused too.
  if (!usable || !(AngleMeasure(lines) >= state.minAngleSine)) return kNoError;

  PathSegment from{};
  if (ErrorCode error = ReadSegment(path, s, &from)) return error;
  for (int32_t j = s;;) {
    const int32_t next = j + 1 < count ? j + 1 : 0;
    PathSegment to{};
    if (ErrorCode error = ReadSegment(path, next, &to)) return error;
    if (!NearALine(lines, CurveMidpoint(from, to), state.tolerance)) return kNoError;
    // Anchor e needs no distance test of its own, since the leaving line passes through it; the
    // midpoint of the last curve has been tested by now.
    if (next == e) {
      *corner = true;
      return kNoError;
    }
    if (!NearALine(lines, ToCornerVector(to.p), state.tolerance)) return kNoError;
    j = next;
    from = to;
  }
}

ErrorCode FindCorner(ArtHandle path, int32_t start, const CornerSearchState& state, bool* found, int32_t* s,
                     int32_t* e) {
  *found = false;
  *s = *e = kNoAnchor;
  int32_t count = 0;
  bool closed = false;
  if (ErrorCode error = ReadShape(path, &count, &closed)) return error;
  const int32_t first = start == kNoAnchor ? 0 : start;
  if (count < 2 || first < 0 || first >= count) return kNoError;

  // Chords from anchor `first` on: once around a closed path, to the last
  // anchor of an open one.
  const int32_t entries = closed ? count : count - 1 - first;
  // On an open path the last anchor has no chord after it, so a search from there ends without a
  // result.
  if (entries <= 0) return kNoError;
  HostBlock block;
  if (ErrorCode error = block.Allocate(sizeof(ChordEntry) * static_cast<size_t>(entries), kCornerBlockName)) {
    return error;
  }
  ChordEntry* chords = static_cast<ChordEntry*>(block.Data());
  PathSegment previous{};
  if (ErrorCode error = ReadSegment(path, first, &previous)) return error;
  for (int32_t k = 0; k < entries; ++k) {
    // On a closed path of 5 anchors with first = 3, the chords end at anchors 4, 0, 1, 2 and 3.
    const int32_t anchor = (first + 1 + k) % count;
    PathSegment segment{};
    if (ErrorCode error = ReadSegment(path, anchor, &segment)) return error;
    chords[k] = ChordEntry{anchor, std::hypot(static_cast<double>(segment.p.h) - previous.p.h,
                                              static_cast<double>(segment.p.v) - previous.p.v)};
    previous = segment;
  }

  for (int32_t k = 0; k < entries; ++k) {
    const double before = chords[k].length;  // the candidate arriving line, ending at s
    double run = 0;
    // The bound leaves one chord after the run that differs from the chord before it, even when
    // the indexes wrap.
    for (int32_t j = 1; j < entries - 1; ++j) {
      if (!closed && k + j + 1 >= entries) break;  // no chord after the run
      const int32_t t = (k + j) % entries;
      run += kRunWeight * chords[t].length;
      // The weighted sum never shrinks, so once it reaches the chord before, no longer run from
      // this start can pass. A short chord after the run only skips this length: with 20 before,
      // then 3, 4 and 30, the first run gives 5.1 against 4 and fails, the next gives 11.9 against
      // 30 and goes to IsCorner.
      if (!(run < before)) break;
      const double after = chords[(t + 1) % entries].length;  // the candidate leaving line, starting at e
      if (!(run < after)) continue;
      bool corner = false;
      if (ErrorCode error = IsCorner(path, chords[k].anchor, chords[t].anchor, state, &corner)) return error;
      if (corner) {
        *found = true;
        *s = chords[k].anchor;
        *e = chords[t].anchor;
        return kNoError;
      }
    }
  }
  return kNoError;
}

// The bits of s and e are added to what is already there, while inner anchors are overwritten.
// Both indexes must lie in 0 to count - 1, or the loop never meets e.
void MarkCornerRun(uint8_t* bits, int32_t count, int32_t s, int32_t e) {
  bits[s] |= kBitOutHandle;
  for (int32_t i = (s + 1) % count; i != e; i = (i + 1) % count) bits[i] = kBitWholeAnchor;
  bits[e] |= kBitInHandle;
}

}  // namespace contorneum
