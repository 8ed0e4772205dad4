// Sharpen Corners: the searches walk all usable paths for corner runs and
// show them as selected runs; Sharpen replaces each selected run by one
// corner anchor where its two surrounding lines meet; the reads measure the
// selected runs for the tolerance and the angle that describe them.
#include "tools/sharpen_corners.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "frame/host_block.h"
#include "frame/host_suites.h"
#include "frame/plugin_globals.h"
#include "tools/angle_units.h"
#include "tools/art_filters.h"
#include "tools/art_walk.h"
#include "tools/corner_lines.h"
#include "tools/corner_run.h"
#include "tools/corner_selection.h"
#include "tools/path_walks.h"
#include "tools/selection_bits.h"
#include "tools/selection_state.h"
#include "tools/undo_texts.h"

namespace contorneum {

namespace {

// Added to a measured tolerance and angle so that a search with them accepts
// the measured runs' points.
constexpr double kReadMargin = 0.01;

ErrorCode ReadShape(ArtHandle path, int32_t* count, bool* closed) {
  int16_t segments = 0;
  if (ErrorCode error = suites::Path()->GetPathSegmentCount(path, &segments)) return error;
  *count = segments;
  return suites::Path()->GetPathClosed(path, closed);
}

ErrorCode ReadSegment(ArtHandle path, int32_t index, PathSegment* segment) {
  return suites::Path()->GetPathSegments(path, static_cast<int16_t>(index), 1, segment);
}

ErrorCode Beep() {
  suites::ToolkitBasic()->Beep();
  return kNoError;
}

// The host keeps the anchors' selection states of a path whose selected
// attribute is cleared, and SelectionPending makes every path count as
// selected; anchors left selected that way would read as a run the user
// selected: a search would restart from them, and Sharpen would collapse the
// long line they show. So a path this tool leaves unselected has no anchor
// selected either.
ErrorCode ClearAnchorStates(ArtHandle path, void* = nullptr) {
  const PathSuite& paths = *suites::Path();
  int16_t count = 0;
  if (ErrorCode error = paths.GetPathSegmentCount(path, &count)) return error;
  for (int16_t i = 0; i < count; ++i) {
    SegmentSelectState state = kSegmentSelectNone;
    if (ErrorCode error = paths.GetPathSegmentSelected(path, i, &state)) return error;
    if (state == kSegmentSelectNone) continue;
    if (ErrorCode error = paths.SetPathSegmentSelected(path, i, kSegmentSelectNone)) return error;
  }
  return kNoError;
}

// DeselectAll, and no anchor of a usable path under root left selected.
ErrorCode DeselectAllAnchors(ArtHandle root) {
  if (ErrorCode error = DeselectAll(root)) return error;
  return WalkPaths(root, PathScope::kUsable, ClearAnchorStates, nullptr);
}

// Writes bits, clearing the anchors' states too when nothing is selected.
ErrorCode WriteCornerSelection(ArtHandle path, uint8_t* bits, int32_t count) {
  if (std::all_of(bits, bits + count, [](uint8_t b) { return (b & kBitWholeAnchor) == 0; })) {
    if (ErrorCode error = ClearAnchorStates(path)) return error;
  }
  return WriteSelectionBits(path, bits);
}

// ---- Search next.

ErrorCode SearchNextInPath(ArtHandle path, void* userData) {
  CornerSearchState& state = *static_cast<CornerSearchState*>(userData);
  int32_t count = 0;
  bool closed = false;
  if (ErrorCode error = ReadShape(path, &count, &closed)) return error;
  if (count < 2) return kNoError;
  SelectionBitsBlock bits;
  if (ErrorCode error = bits.Read(path)) return error;

  bool found = false;
  int32_t s = kNoAnchor;
  int32_t e = kNoAnchor;
  if (!state.hadSelection || state.passedSelection) {
    if (ErrorCode error = FindCorner(path, kNoAnchor, state, &found, &s, &e)) return error;
  } else {
    int32_t attributes = 0;
    if (ErrorCode error = suites::Art()->GetArtUserAttributes(path, kArtSelected, &attributes)) return error;
    if (attributes == 0 && !SelectionPending()) return kNoError;
    SelectedCornerRun run;
    if (!NextSelectedRun(bits.data(), count, 0, kNoAnchor, &run))
      return kNoError;  // not the selection's path
    state.passedSelection = true;
    int32_t stop = kNoAnchor;
    JoinAcrossAnchorZero(bits.data(), count, closed, false, &run, &stop);
    if (run.e == kNoAnchor || run.s > run.e) return kNoError;
    if (ErrorCode error = FindCorner(path, run.e, state, &found, &s, &e)) return error;
    // Only corners after the selected run count: around a closed path the
    // search comes back to the corners before it.
    if (found && (s < run.e || s <= run.s)) found = false;
  }
  if (!found) return kNoError;

  state.found = true;
  if (ErrorCode error = DeselectAllAnchors(state.root)) return error;
  std::memset(bits.data(), 0, static_cast<size_t>(count));
  MarkCornerRun(bits.data(), count, s, e);
  if (ErrorCode error = WriteSelectionBits(path, bits.data())) return error;
  StopWalk();
  return kNoError;
}

// ---- Search all.

// Whether run (s, e) would overlap a run already marked in bits: its ends or
// its inner anchors carry marks of another run.
bool OverlapsMarkedRun(const uint8_t* bits, int32_t count, int32_t s, int32_t e) {
  if ((bits[s] & kBitOutHandle) != 0 || (bits[e] & kBitInHandle) != 0) return true;
  for (int32_t i = (s + 1) % count; i != e; i = (i + 1) % count) {
    if ((bits[i] & kBitWholeAnchor) != 0) return true;
  }
  return false;
}

ErrorCode SearchAllInPath(ArtHandle path, void* userData) {
  CornerSearchState& state = *static_cast<CornerSearchState*>(userData);
  int32_t count = 0;
  bool closed = false;
  if (ErrorCode error = ReadShape(path, &count, &closed)) return error;
  if (count < 2) return kNoError;
  HostBlock block;
  if (ErrorCode error = block.Allocate(static_cast<size_t>(count), kCornerBlockName)) return error;
  uint8_t* bits = static_cast<uint8_t*>(block.Data());
  std::memset(bits, 0, static_cast<size_t>(count));

  bool marked = false;
  // Each corner found starts the search after it. Every round marks a start
  // anchor that was unmarked, and a corner already marked ends the rounds, so
  // at most count rounds run, also when the search goes around a closed path.
  for (int32_t from = kNoAnchor;;) {
    bool found = false;
    int32_t s = kNoAnchor;
    int32_t e = kNoAnchor;
    if (ErrorCode error = FindCorner(path, from, state, &found, &s, &e)) return error;
    // Came back to a marked corner, or ran into one: marking part of a run
    // would join it to the marked one in a single selected stretch.
    if (!found || OverlapsMarkedRun(bits, count, s, e)) break;
    MarkCornerRun(bits, count, s, e);
    marked = true;
    from = e;
  }
  if (ErrorCode error = WriteCornerSelection(path, bits, count)) return error;
  if (marked) state.found = true;
  return kNoError;
}

// ---- Sharpen.

// The selection bits the new corner anchor of run gets.
uint8_t NewAnchorBits(int32_t mode, const SelectedCornerRun& run) {
  switch (mode) {
    case kSelectInHandleOnly:
      return kBitInHandle;
    case kSelectWholeAnchor:
      return kBitWholeAnchor;
    default:
      return static_cast<uint8_t>((run.startBits & kBitInHandle) | (run.endBits & kBitOutHandle));
  }
}

// The anchor that replaces run: at the lines' meeting point when they form a
// corner, else at the middle of the run's ends.
ErrorCode NewCornerAnchor(ArtHandle path, const SelectedCornerRun& run, const CornerLines& lines,
                          const CornerSearchState& state, PathSegment* anchor, bool* trueCorner) {
  PathSegment start{};
  PathSegment end{};
  if (ErrorCode error = ReadSegment(path, run.s, &start)) return error;
  if (ErrorCode error = ReadSegment(path, run.e, &end)) return error;
  RealPoint point{};
  *trueCorner = AngleMeasure(lines) >= state.minAngleSine && CornerPoint(lines, &point);
  if (!*trueCorner) {
    point = RealPoint{static_cast<float>((static_cast<double>(start.p.h) + end.p.h) / 2),
                      static_cast<float>((static_cast<double>(start.p.v) + end.p.v) / 2)};
  }
  anchor->p = point;
  anchor->in = HandleOnAnchor(start.in, start.p) ? point : start.in;
  anchor->out = HandleOnAnchor(end.out, end.p) ? point : end.out;
  anchor->corner = true;
  return kNoError;
}

// The anchors of one path and their selection bits, kept in step as runs
// collapse.
struct SharpenedPath {
  ArtHandle path;
  uint8_t* bits;
  int32_t count;
};

// Removes the anchors first to first + removed - 1 and their bytes.
ErrorCode RemoveAnchors(SharpenedPath& p, int32_t first, int32_t removed) {
  if (removed <= 0) return kNoError;
  if (ErrorCode error = suites::Path()->DeletePathSegments(p.path, static_cast<int16_t>(first),
                                                           static_cast<int16_t>(removed))) {
    return error;
  }
  std::memmove(p.bits + first, p.bits + first + removed, static_cast<size_t>(p.count - first - removed));
  p.count -= removed;
  return kNoError;
}

// Writes anchor over the run's anchor that survives and removes the others.
// *removedBefore counts the anchors removed before the position the scan
// closed the run at, which moves the scan back by as many.
ErrorCode ReplaceRun(SharpenedPath& p, const SelectedCornerRun& run, const PathSegment& anchor,
                     uint8_t anchorBits, int32_t* removedBefore) {
  const PathSuite& paths = *suites::Path();
  if (!RunWraps(run)) {
    if (ErrorCode error = paths.SetPathSegments(p.path, static_cast<int16_t>(run.s), 1, &anchor))
      return error;
    p.bits[run.s] = anchorBits;
    *removedBefore = run.e - run.s;
    return RemoveAnchors(p, run.s + 1, run.e - run.s);
  }
  // Across anchor 0: the new anchor takes the place of e; the anchors from s
  // to the end and those before e go.
  if (ErrorCode error = paths.SetPathSegments(p.path, static_cast<int16_t>(run.e), 1, &anchor)) return error;
  p.bits[run.e] = anchorBits;
  if (ErrorCode error = paths.SetPathSegmentCount(p.path, run.s)) return error;
  p.count = run.s;
  *removedBefore = run.e;
  return RemoveAnchors(p, 0, run.e);
}

ErrorCode SharpenPath(ArtHandle path, void* userData) {
  CornerSearchState& state = *static_cast<CornerSearchState*>(userData);
  int32_t count = 0;
  bool closed = false;
  if (ErrorCode error = ReadShape(path, &count, &closed)) return error;
  if (count < 2) return kNoError;
  SelectionBitsBlock block;
  if (ErrorCode error = block.Read(path)) return error;
  SharpenedPath p{path, block.data(), count};

  int32_t stop = kNoAnchor;
  SelectedCornerRun run;
  for (int32_t i = 0; NextSelectedRun(p.bits, p.count, i, stop, &run);) {
    JoinAcrossAnchorZero(p.bits, p.count, closed, true, &run, &stop);
    i = run.endsAtClose ? run.closedAt + 1 : run.closedAt;
    if (!RunHasSurroundingCurves(run, p.count, closed)) continue;
    CornerLines lines;
    bool usable = false;
    if (ErrorCode error = ReadCornerLines(path, p.count, closed, run.s, run.e, &lines, &usable)) return error;
    // A run without two lines around it stays as it is, and selected.
    if (!usable) continue;
    PathSegment anchor{};
    bool trueCorner = false;
    if (ErrorCode error = NewCornerAnchor(path, run, lines, state, &anchor, &trueCorner)) return error;
    int32_t removedBefore = 0;
    if (ErrorCode error = ReplaceRun(p, run, anchor, NewAnchorBits(state.mode, run), &removedBefore))
      return error;
    if (trueCorner) state.found = true;
    i -= removedBefore;
    if (stop != kNoAnchor && !RunWraps(run)) stop -= removedBefore;
  }
  return WriteCornerSelection(path, p.bits, p.count);
}

// ---- Read settings.

// Running maxima of the selected runs' measures.
ErrorCode MeasureRun(ArtHandle path, int32_t count, bool closed, const SelectedCornerRun& run,
                     CornerSearchState& state) {
  CornerLines lines;
  bool usable = false;
  if (ErrorCode error = ReadCornerLines(path, count, closed, run.s, run.e, &lines, &usable)) return error;
  if (!usable) return kNoError;
  state.found = true;
  state.minAngleSine = std::max(state.minAngleSine, AngleMeasure(lines));
  auto measure = [&](CornerVector point) {
    const double distance =
        std::min(DistanceFromFirstLine(lines, point), DistanceFromSecondLine(lines, point));
    if (distance > state.tolerance) state.tolerance = distance;
  };
  PathSegment from{};
  if (ErrorCode error = ReadSegment(path, run.s, &from)) return error;
  for (int32_t j = run.s; j != run.e;) {
    const int32_t next = j + 1 < count ? j + 1 : 0;
    PathSegment to{};
    if (ErrorCode error = ReadSegment(path, next, &to)) return error;
    measure(CornerVector{
        (static_cast<double>(from.p.h) + 3.0 * (static_cast<double>(from.out.h) + to.in.h) + to.p.h) / 8,
        (static_cast<double>(from.p.v) + 3.0 * (static_cast<double>(from.out.v) + to.in.v) + to.p.v) / 8});
    if (next != run.e) measure(ToCornerVector(to.p));
    j = next;
    from = to;
  }
  return kNoError;
}

ErrorCode ReadPath(ArtHandle path, void* userData) {
  CornerSearchState& state = *static_cast<CornerSearchState*>(userData);
  int32_t count = 0;
  bool closed = false;
  if (ErrorCode error = ReadShape(path, &count, &closed)) return error;
  if (count < 2) return kNoError;
  SelectionBitsBlock bits;
  if (ErrorCode error = bits.Read(path)) return error;
  int32_t stop = kNoAnchor;
  SelectedCornerRun run;
  for (int32_t i = 0; NextSelectedRun(bits.data(), count, i, stop, &run);) {
    JoinAcrossAnchorZero(bits.data(), count, closed, true, &run, &stop);
    i = run.endsAtClose ? run.closedAt + 1 : run.closedAt;
    if (!RunHasSurroundingCurves(run, count, closed)) continue;
    if (ErrorCode error = MeasureRun(path, count, closed, run, state)) return error;
  }
  return kNoError;
}

}  // namespace

ErrorCode SearchNextCorner(ArtHandle root, bool* found) {
  *found = false;
  CornerSearchState state = CornerStateFromSettings(root);
  state.hadSelection = AnythingSelected(root);
  const ErrorCode walked = WalkPaths(root, PathScope::kUsable, SearchNextInPath, &state);
  if (ErrorCode error = SearchWalkResult(walked, state.found != 0)) return error;
  *found = state.found != 0;
  if (state.found) return kNoError;
  (void)Beep();
  return DeselectAllAnchors(root);
}

ErrorCode SearchAllCorners(ArtHandle root, bool* found) {
  *found = false;
  CornerSearchState state = CornerStateFromSettings(root);
  if (ErrorCode error = DeselectAll(root)) return error;  // every usable path's bits are written below
  if (ErrorCode error = WalkPaths(root, PathScope::kUsable, SearchAllInPath, &state)) return error;
  *found = state.found != 0;
  if (!state.found) (void)Beep();
  return kNoError;
}

ErrorCode SharpenCorners(ArtHandle root, int32_t mode, bool* sharpened) {
  *sharpened = false;
  if (!AnythingSelected(root)) return kNoError;
  if (root == nullptr) {
    if (ErrorCode error = SetUndoTexts()) return error;
  }
  CornerSearchState state = CornerStateFromSettings(root);
  state.mode = mode;
  if (ErrorCode error = WalkPaths(root, PathScope::kSelection, SharpenPath, &state)) return error;
  *sharpened = state.found != 0;
  return kNoError;
}

ErrorCode ReadCornerSettings(ArtHandle root, double* tolerance, double* angle, bool* found) {
  *found = false;
  if (!AnythingSelected(root)) return kNoError;
  CornerSearchState state{};
  state.root = root;
  if (ErrorCode error = WalkPaths(root, PathScope::kSelection, ReadPath, &state)) return error;
  if (!state.found) return kNoError;
  *found = true;
  if (tolerance != nullptr) *tolerance = state.tolerance + kReadMargin;
  // Rounding can take a unit cross product a hair above 1, where asin has no
  // value.
  if (angle != nullptr)
    *angle = std::asin(std::min(state.minAngleSine, 1.0)) * kRadiansToDegrees + kReadMargin;
  return kNoError;
}

}  // namespace contorneum
