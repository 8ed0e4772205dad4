// Simplify Path. The searches walk the usable paths and judge each anchor by
// what removing it would cost (RemovalMeasure), grouping neighbours into runs
// whose combined removal stays within the tolerance; the apply walks the
// selected paths and merges each run of selected anchors into one curve with
// the least-squares chain merge, or cuts it off at an open end.
//
// Anchors are selected and deselected one state at a time (state 1, the
// anchor), so SelectionPending is set whenever something is left selected: the
// host's art flags may not show it yet.
#include "tools/simplify_path.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "curves/chain_merge.h"
#include "frame/host_block.h"
#include "frame/host_suites.h"
#include "frame/plugin_globals.h"
#include "tools/art_filters.h"
#include "tools/art_walk.h"
#include "tools/path_walks.h"
#include "tools/selection_state.h"
#include "tools/undo_texts.h"

namespace contorneum {
namespace {

constexpr const char* kSectionBlockName = "ContorneumSimplyfyData";
// The previous measure before the first anchor of a path: the largest finite
// 32-bit float, so that the first failed run never restarts.
constexpr double kNoPreviousMeasure = 3.4028235e38;
constexpr double kUnmeasurable = std::numeric_limits<double>::infinity();
// The margin ReadSimplifyTolerance adds, so that a search with the value read
// finds the measured runs again.
constexpr double kReadMargin = 0.01;

int32_t Wrap(int32_t index, int32_t count) {
  const int32_t wrapped = index % count;
  return wrapped < 0 ? wrapped + count : wrapped;
}

struct PathShape {
  int32_t count = 0;
  bool closed = false;
};

[[nodiscard]] ErrorCode ReadShape(ArtHandle path, PathShape* shape) {
  int16_t count = 0;
  if (ErrorCode error = suites::Path()->GetPathSegmentCount(path, &count)) return error;
  shape->count = count;
  return suites::Path()->GetPathClosed(path, &shape->closed);
}

[[nodiscard]] ErrorCode ReadAnchor(ArtHandle path, int32_t index, PathSegment* segment) {
  return suites::Path()->GetPathSegments(path, static_cast<int16_t>(index), 1, segment);
}

[[nodiscard]] ErrorCode WriteAnchor(ArtHandle path, int32_t index, const PathSegment& segment) {
  return suites::Path()->SetPathSegments(path, static_cast<int16_t>(index), 1, &segment);
}

[[nodiscard]] ErrorCode ReadState(ArtHandle path, int32_t index, SegmentSelectState* state) {
  return suites::Path()->GetPathSegmentSelected(path, static_cast<int16_t>(index), state);
}

[[nodiscard]] ErrorCode WriteState(ArtHandle path, int32_t index, SegmentSelectState state) {
  return suites::Path()->SetPathSegmentSelected(path, static_cast<int16_t>(index), state);
}

[[nodiscard]] ErrorCode IsAnchorSelected(ArtHandle path, int32_t index, bool* selected) {
  SegmentSelectState state = kSegmentSelectNone;
  if (ErrorCode error = ReadState(path, index, &state)) return error;
  *selected = state == kSegmentSelectAnchor;
  return kNoError;
}

// A bounding box in double precision, so that the squared diagonal of float
// coordinates neither overflows nor loses the small sizes it is compared with.
class PointBox {
 public:
  void Add(RealPoint point) {
    if (empty_) {
      left_ = right_ = point.h;
      bottom_ = top_ = point.v;
      empty_ = false;
      return;
    }
    left_ = std::min(left_, double{point.h});
    right_ = std::max(right_, double{point.h});
    bottom_ = std::min(bottom_, double{point.v});
    top_ = std::max(top_, double{point.v});
  }

  double SquaredDiagonal() const {
    if (empty_) return 0;
    const double width = right_ - left_;
    const double height = top_ - bottom_;
    const double squared = width * width + height * height;
    return std::isfinite(squared) ? squared : kUnmeasurable;
  }

 private:
  bool empty_ = true;
  double left_ = 0, right_ = 0, bottom_ = 0, top_ = 0;
};

// The squared bounding-box diagonal of the curves from anchor first to anchor
// last (first <= last, no wrap): first's p and out, the inner anchors' in, p
// and out, last's in and p. With outerHandles also first's in and last's out
// (the closing curve of a closed path).
[[nodiscard]] ErrorCode SquaredDiagonalOfAnchors(ArtHandle path, int32_t first, int32_t last,
                                                 bool outerHandles, double* measure) {
  PointBox box;
  for (int32_t index = first; index <= last; ++index) {
    PathSegment segment;
    if (ErrorCode error = ReadAnchor(path, index, &segment)) return error;
    box.Add(segment.p);
    if (index > first || outerHandles) box.Add(segment.in);
    if (index < last || outerHandles) box.Add(segment.out);
  }
  *measure = box.SquaredDiagonal();
  return kNoError;
}

[[nodiscard]] ErrorCode SquaredDiagonalOfPath(ArtHandle path, const PathShape& shape, double* measure) {
  return SquaredDiagonalOfAnchors(path, 0, shape.count - 1, shape.closed, measure);
}

// The measure of cutting the anchors first .. last off an open path: every
// curve that goes with them, that is including the curve to the anchor that
// becomes the new end.
[[nodiscard]] ErrorCode EndCutMeasure(ArtHandle path, const PathShape& shape, int32_t first, int32_t last,
                                      double* measure) {
  if (first == 0) last = std::min(last + 1, shape.count - 1);
  if (last == shape.count - 1) first = std::max(first - 1, 0);
  return SquaredDiagonalOfAnchors(path, first, last, false, measure);
}

// One curve of a section chain, from anchor a to anchor b, as four points; a
// straight segment gets its handles at one and two thirds, so that the merge
// sees where along it each point lies.
void PutCurve(const PathSegment& a, const PathSegment& b, RealPoint* points) {
  points[0] = a.p;
  points[3] = b.p;
  const bool straight = a.out.h == a.p.h && a.out.v == a.p.v && b.in.h == b.p.h && b.in.v == b.p.v;
  if (!straight) {
    points[1] = a.out;
    points[2] = b.in;
    return;
  }
  const double ah = a.p.h, av = a.p.v, bh = b.p.h, bv = b.p.v;
  points[1] = {static_cast<float>((2 * ah + bh) / 3), static_cast<float>((2 * av + bv) / 3)};
  points[2] = {static_cast<float>((ah + 2 * bh) / 3), static_cast<float>((av + 2 * bv) / 3)};
}

// The run of anchors in state 1 around anchor b: start, end (end < start when
// it wraps past anchor 0 of a closed path) and count.
struct SelectedRun {
  int32_t start = 0;
  int32_t end = 0;
  int32_t count = 0;
  bool Wraps() const { return end < start; }
};

[[nodiscard]] ErrorCode FindSelectedRun(ArtHandle path, const PathShape& shape, int32_t b, SelectedRun* run) {
  const int32_t n = shape.count;
  int32_t start = b;
  int32_t end = b;
  bool selected = false;
  while (start > 0) {
    if (ErrorCode error = IsAnchorSelected(path, start - 1, &selected)) return error;
    if (!selected) break;
    --start;
  }
  while (end < n - 1) {
    if (ErrorCode error = IsAnchorSelected(path, end + 1, &selected)) return error;
    if (!selected) break;
    ++end;
  }
  if (shape.closed && start == 0) {
    for (int32_t index = n - 1; index > end; --index) {
      if (ErrorCode error = IsAnchorSelected(path, index, &selected)) return error;
      if (!selected) break;
      start = index;
    }
  }
  if (shape.closed && end == n - 1) {
    for (int32_t index = 0; index < start; ++index) {
      if (ErrorCode error = IsAnchorSelected(path, index, &selected)) return error;
      if (!selected) break;
      end = index;
    }
  }
  run->start = start;
  run->end = end;
  run->count = start <= end ? end - start + 1 : end + 1 + n - start;
  return kNoError;
}

// Marks where a simplification ended with the anchor's in handle, so that the
// next search continues after it.
[[nodiscard]] ErrorCode MarkContinuation(ArtHandle path, int32_t index) {
  SegmentSelectState state = kSegmentSelectNone;
  if (ErrorCode error = ReadState(path, index, &state)) return error;
  if (state == kSegmentSelectNone) return WriteState(path, index, kSegmentSelectInHandle);
  if (state == kSegmentSelectOutHandle) return WriteState(path, index, kSegmentSelectInAndOutHandles);
  return kNoError;
}

[[nodiscard]] ErrorCode IsArtSelected(ArtHandle art, bool* selected) {
  if (SelectionPending()) {
    *selected = true;
    return kNoError;
  }
  int32_t attributes = 0;
  if (ErrorCode error = suites::Art()->GetArtUserAttributes(art, kArtSelected, &attributes)) return error;
  *selected = attributes != 0;
  return kNoError;
}

double SquaredTolerance() {
  const double tolerance = std::max(gGlobals->SuppPointsTolerance, 0.0);
  return tolerance * tolerance;
}

// ---------------------------------------------------------------------------
// Search next

struct SimplifySearchState {
  ArtHandle root = nullptr;
  double squaredTolerance = 0;
  bool passedSelection = false;
  bool found = false;
  bool hadSelection = false;
};

ErrorCode SearchNextInPath(ArtHandle path, void* userData) {
  SimplifySearchState& search = *static_cast<SimplifySearchState*>(userData);
  PathShape shape;
  if (ErrorCode error = ReadShape(path, &shape)) return error;
  if (shape.count < 2) return kNoError;
  int32_t start = 0;
  if (search.hadSelection && !search.passedSelection) {
    bool selected = false;
    if (ErrorCode error = IsArtSelected(path, &selected)) return error;
    if (!selected) return kNoError;
    int32_t first = -1;
    for (int32_t index = 0; index < shape.count && first < 0; ++index) {
      SegmentSelectState state = kSegmentSelectNone;
      if (ErrorCode error = ReadState(path, index, &state)) return error;
      if (state == kSegmentSelectAnchor || state == kSegmentSelectInHandle) first = index;
    }
    if (first < 0) return kNoError;
    search.passedSelection = true;
    start = first + 1;
  }
  for (int32_t q = start; q < shape.count; ++q) {
    double measure = 0;
    if (ErrorCode error = RemovalMeasure(path, q, &measure)) return error;
    if (!(measure <= search.squaredTolerance)) continue;
    search.found = true;
    if (ErrorCode error = DeselectAll(search.root)) return error;
    if (ErrorCode error = WriteState(path, q, kSegmentSelectAnchor)) return error;
    SetSelectionPending(true);
    StopWalk();
    return kNoError;
  }
  return kNoError;
}

// ---------------------------------------------------------------------------
// Search all

struct SearchAllState {
  double squaredTolerance = 0;
  bool found = false;
};

// The measure of removing the run r .. j of i anchors together.
[[nodiscard]] ErrorCode RunMeasure(ArtHandle path, const PathShape& shape, int32_t r, int32_t j, int32_t i,
                                   double* measure) {
  if (i >= shape.count) return SquaredDiagonalOfPath(path, shape, measure);
  if (!shape.closed && (r == 0 || j == shape.count - 1)) return EndCutMeasure(path, shape, r, j, measure);
  // A run from anchor 0 that would leave a closed path with two anchors is
  // judged by the size of the whole path.
  if (shape.closed && r == 0 && j == shape.count - 3) return SquaredDiagonalOfPath(path, shape, measure);
  return MergeSection(path, r, i, measure);
}

// On a closed path a run reaching the last anchor touches a run selected from
// anchor 0, and the two would be simplified as one: they are kept together
// only when their union is acceptable too.
[[nodiscard]] ErrorCode UnionWithFirstRunAcceptable(ArtHandle path, const PathShape& shape, int32_t r,
                                                    int32_t i, double squaredTolerance, bool* acceptable) {
  int32_t leading = 0;
  bool selected = true;
  while (leading < r) {
    if (ErrorCode error = IsAnchorSelected(path, leading, &selected)) return error;
    if (!selected) break;
    ++leading;
  }
  if (leading == 0) {
    *acceptable = true;
    return kNoError;
  }
  const int32_t count = i + leading;
  double measure = 0;
  if (count >= shape.count) {
    if (ErrorCode error = SquaredDiagonalOfPath(path, shape, &measure)) return error;
  } else if (ErrorCode error = MergeSection(path, r, count, &measure)) {
    return error;
  }
  *acceptable = measure <= squaredTolerance;
  return kNoError;
}

ErrorCode SearchAllInPath(ArtHandle path, void* userData) {
  SearchAllState& search = *static_cast<SearchAllState*>(userData);
  PathShape shape;
  if (ErrorCode error = ReadShape(path, &shape)) return error;
  if (shape.count < 2) return kNoError;
  const double limit = search.squaredTolerance;
  double previous = kNoPreviousMeasure;
  int32_t length = 0;  // of the current run
  int32_t runStart = -1;
  int32_t selectedCount = 0;
  for (int32_t j = 0; j < shape.count; ++j) {
    double single = 0;
    if (ErrorCode error = RemovalMeasure(path, j, &single)) return error;
    bool select = false;
    if (single <= limit) {
      ++length;
      if (length == 1) runStart = j;
      if (length <= 2) {
        select = true;
      } else {
        double run = 0;
        if (ErrorCode error = RunMeasure(path, shape, runStart, j, length, &run)) return error;
        if (run <= limit) {
          select = true;
        } else if (single < previous) {
          // The run cannot grow; a new one starts here, apart from the old.
          if (j > 0) {
            if (ErrorCode error = WriteState(path, j - 1, kSegmentSelectNone)) return error;
            --selectedCount;
          }
          runStart = j;
          length = 1;
          select = true;
        } else {
          length = 0;
        }
      }
    } else {
      length = 0;
    }
    if (select && shape.closed && j == shape.count - 1 && runStart > 0) {
      bool acceptable = false;
      if (ErrorCode error = UnionWithFirstRunAcceptable(path, shape, runStart, length, limit, &acceptable))
        return error;
      if (!acceptable) {
        select = false;
        length = 0;
      }
    }
    if (ErrorCode error = WriteState(path, j, select ? kSegmentSelectAnchor : kSegmentSelectNone))
      return error;
    if (select) ++selectedCount;
    previous = single;
  }
  if (selectedCount > 0) {
    search.found = true;
    SetSelectionPending(true);
  }
  return kNoError;
}

// ---------------------------------------------------------------------------
// Simplify

struct SimplifyState {
  bool found = false;
};

// Removes one selected run: the whole path, a cut at an open end, or a merge.
// *deleted is set when the path itself went.
[[nodiscard]] ErrorCode SimplifyRun(ArtHandle path, const PathShape& shape, const SelectedRun& run,
                                    bool* deleted) {
  const int32_t n = shape.count;
  *deleted = false;
  if (!run.Wraps() && run.start == 0 && run.end == n - 1) {
    *deleted = true;
    return suites::Art()->DisposeArt(path);
  }
  if ((run.start > 0 || shape.closed) && (run.end < n - 1 || shape.closed)) {
    if (ErrorCode error = MergeSection(path, run.start, run.count, nullptr)) return error;
    // The anchor after the run, which ends the merged curve.
    return MarkContinuation(path, run.start + run.count < n ? run.start : 0);
  }
  if (run.end == n - 1) {
    if (ErrorCode error = suites::Path()->SetPathSegmentCount(path, run.start)) return error;
    return MarkContinuation(path, run.start - 1);
  }
  if (ErrorCode error = suites::Path()->DeletePathSegments(path, 0, static_cast<int16_t>(run.count)))
    return error;
  return MarkContinuation(path, 0);
}

ErrorCode SimplifyInPath(ArtHandle path, void* userData) {
  SimplifyState& simplify = *static_cast<SimplifyState*>(userData);
  PathShape shape;
  if (ErrorCode error = ReadShape(path, &shape)) return error;
  int32_t b = 0;
  while (shape.count >= 2 && b < shape.count) {
    bool selected = false;
    if (ErrorCode error = IsAnchorSelected(path, b, &selected)) return error;
    if (!selected) {
      ++b;
      continue;
    }
    SelectedRun run;
    if (ErrorCode error = FindSelectedRun(path, shape, b, &run)) return error;
    bool deleted = false;
    if (ErrorCode error = SimplifyRun(path, shape, run, &deleted)) return error;
    simplify.found = true;
    SetSelectionPending(true);
    if (deleted) return kNoError;
    const int32_t before = shape.count;
    if (ErrorCode error = ReadShape(path, &shape)) return error;
    // The anchors after the run have moved down onto b; should nothing have
    // been removed, go on rather than look at the same run again.
    if (shape.count >= before) ++b;
  }
  return kNoError;
}

// ---------------------------------------------------------------------------
// Read tolerance

struct ReadToleranceState {
  double largest = 0;  // square root of the largest measure
  bool found = false;
};

[[nodiscard]] ErrorCode SelectedRunMeasure(ArtHandle path, const PathShape& shape, const SelectedRun& run,
                                           double* measure) {
  const int32_t n = shape.count;
  if (!run.Wraps() && run.start == 0 && run.end == n - 1) return SquaredDiagonalOfPath(path, shape, measure);
  if (!shape.closed && (run.start == 0 || run.end == n - 1)) {
    return EndCutMeasure(path, shape, run.start, run.end, measure);
  }
  return MergeSection(path, run.start, run.count, measure);
}

ErrorCode ReadToleranceInPath(ArtHandle path, void* userData) {
  ReadToleranceState& read = *static_cast<ReadToleranceState*>(userData);
  PathShape shape;
  if (ErrorCode error = ReadShape(path, &shape)) return error;
  if (shape.count < 2) return kNoError;
  int32_t upper = shape.count;
  int32_t r = 0;
  while (r < upper) {
    bool selected = false;
    if (ErrorCode error = IsAnchorSelected(path, r, &selected)) return error;
    if (!selected) {
      ++r;
      continue;
    }
    SelectedRun run;
    if (ErrorCode error = FindSelectedRun(path, shape, r, &run)) return error;
    // A run wrapping back past anchor 0 is measured once, from here.
    if (r == 0 && run.start > 0) upper = run.start;
    double measure = 0;
    if (ErrorCode error = SelectedRunMeasure(path, shape, run, &measure)) return error;
    // A run of zero length has no measure, and would give no usable tolerance.
    if (std::isfinite(measure)) {
      read.largest = std::max(read.largest, std::sqrt(measure));
      read.found = true;
    }
    r = run.end + 1;
  }
  return kNoError;
}

}  // namespace

ErrorCode MergeSection(ArtHandle path, int32_t b, int32_t c, double* residual) {
  if (residual != nullptr) *residual = 0;
  PathShape shape;
  if (ErrorCode error = ReadShape(path, &shape)) return error;
  const int32_t n = shape.count;
  if (n <= 1 || c < 1 || c > n - 1) return kNoError;
  if (!shape.closed && !(b > 0 && b + c < n)) return kCannotSimplifyError;
  // On a closed path any index names an anchor; taken into range, the
  // truncation below can never grow the path.
  b = Wrap(b, n);
  const int32_t s = b == 0 ? n - 1 : b - 1;
  const int32_t k = c + 1;

  HostBlock block;
  if (ErrorCode error = block.Allocate(static_cast<size_t>(3 * k + 1) * sizeof(RealPoint), kSectionBlockName))
    return error;
  RealPoint* points = static_cast<RealPoint*>(block.Data());
  PathSegment first;
  if (ErrorCode error = ReadAnchor(path, s, &first)) return error;
  PathSegment previous = first;
  PathSegment last = first;
  for (int32_t i = 1; i <= k; ++i) {
    PathSegment anchor;
    if (ErrorCode error = ReadAnchor(path, Wrap(s + i, n), &anchor)) return error;
    PutCurve(previous, anchor, points + 3 * (i - 1));
    previous = anchor;
    last = anchor;
  }
  double merged = 0;
  if (ErrorCode error = MergeChain(points, k, &merged)) return error;
  if (residual != nullptr) {
    *residual = merged;
    return kNoError;
  }

  // A chain without a usable merge (all of it on one point) keeps its outer
  // handles, which MergeChain left as they were: always finite coordinates.
  const int32_t e = Wrap(s + k, n);
  if (e == s) {
    first.out = points[1];
    first.in = points[3 * k - 1];
    if (ErrorCode error = WriteAnchor(path, s, first)) return error;
  } else {
    last.in = points[3 * k - 1];
    first.out = points[1];
    if (ErrorCode error = WriteAnchor(path, e, last)) return error;
    if (ErrorCode error = WriteAnchor(path, s, first)) return error;
  }
  const PathSuite& pathSuite = *suites::Path();
  if (b + c <= n) return pathSuite.DeletePathSegments(path, static_cast<int16_t>(b), static_cast<int16_t>(c));
  if (ErrorCode error = pathSuite.SetPathSegmentCount(path, b)) return error;
  return pathSuite.DeletePathSegments(path, 0, static_cast<int16_t>(b + c - n));
}

ErrorCode RemovalMeasure(ArtHandle path, int32_t q, double* measure) {
  *measure = kUnmeasurable;
  PathShape shape;
  if (ErrorCode error = ReadShape(path, &shape)) return error;
  const int32_t n = shape.count;
  if (n < 2) return kNoError;
  if (q < 0 || q >= n) return kBadParameterError;
  if (!shape.closed && (q == 0 || q == n - 1)) return EndCutMeasure(path, shape, q, q, measure);
  return MergeSection(path, q, 1, measure);
}

ErrorCode SearchNextSection(ArtHandle root, bool* found) {
  *found = false;
  SimplifySearchState search;
  search.root = root;
  search.squaredTolerance = SquaredTolerance();
  search.hadSelection = AnythingSelected(root);
  const ErrorCode walked = WalkPaths(root, PathScope::kUsable, SearchNextInPath, &search);
  if (ErrorCode error = SearchWalkResult(walked, search.found)) return error;
  if (!search.found) {
    suites::ToolkitBasic()->Beep();
    if (ErrorCode error = DeselectAll(root)) return error;
  }
  *found = search.found;
  return kNoError;
}

ErrorCode SearchAllSections(ArtHandle root, bool* found) {
  *found = false;
  if (ErrorCode error = DeselectAll(root)) return error;
  SearchAllState search;
  search.squaredTolerance = SquaredTolerance();
  if (ErrorCode error = WalkPaths(root, PathScope::kUsable, SearchAllInPath, &search)) return error;
  if (!search.found) suites::ToolkitBasic()->Beep();
  *found = search.found;
  return kNoError;
}

ErrorCode SimplifySections(ArtHandle root, bool* found) {
  *found = false;
  if (!AnythingSelected(root)) return kNoError;
  if (root == nullptr) {
    if (ErrorCode error = SetUndoTexts()) return error;
  }
  SimplifyState simplify;
  const ErrorCode error = WalkPaths(root, PathScope::kSelection, SimplifyInPath, &simplify);
  *found = simplify.found;
  return error;
}

ErrorCode ReadSimplifyTolerance(ArtHandle root, double* tolerance, bool* found) {
  *found = false;
  if (!AnythingSelected(root)) return kNoError;
  ReadToleranceState read;
  if (ErrorCode error = WalkPaths(root, PathScope::kSelection, ReadToleranceInPath, &read)) return error;
  if (read.found) *tolerance = read.largest + kReadMargin;
  *found = read.found;
  return kNoError;
}

}  // namespace contorneum
