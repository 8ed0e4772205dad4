// Smooth Points. Every operation looks at a join the same way: the point the
// curve arrives from (the in handle, or the previous anchor's out handle when
// the in handle is retracted) and the point it leaves towards (the out handle,
// or the next anchor's in handle). The searches select corner joins whose
// directions differ by a small sine; the apply turns the selected joins onto
// one line through a weighted centre.
#include "tools/smooth_points.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "frame/host_suites.h"
#include "frame/plugin_globals.h"
#include "tools/art_filters.h"
#include "tools/art_walk.h"
#include "tools/path_walks.h"
#include "tools/selection_state.h"
#include "tools/undo_texts.h"

namespace contorneum {
namespace {

// A handle nearer its anchor than this is retracted, and a direction shorter
// than this has none: below it the difference of two float coordinates is
// rounding, not a direction. The same length bounds the line of a smoothing.
constexpr double kShortestDirection = 0.0001;
// The margin ReadSmoothAngle adds (degrees), so that a search with the value
// read finds the measured anchors again.
constexpr double kReadMarginDegrees = 0.01;
constexpr double kLargestAngleDegrees = 90;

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

[[nodiscard]] ErrorCode ReadState(ArtHandle path, int32_t index, SegmentSelectState* state) {
  return suites::Path()->GetPathSegmentSelected(path, static_cast<int16_t>(index), state);
}

[[nodiscard]] ErrorCode WriteState(ArtHandle path, int32_t index, SegmentSelectState state) {
  return suites::Path()->SetPathSegmentSelected(path, static_cast<int16_t>(index), state);
}

// The anchors every operation visits: all of a closed path, all but the two
// ends of an open one.
int32_t FirstJoin(const PathShape& shape) {
  return shape.closed ? 0 : 1;
}
int32_t EndOfJoins(const PathShape& shape) {
  return shape.closed ? shape.count : shape.count - 1;
}

struct Vector {
  double h = 0, v = 0;
};

Vector Between(RealPoint from, RealPoint to) {
  return {double{to.h} - double{from.h}, double{to.v} - double{from.v}};
}

double Length(Vector vector) {
  return std::hypot(vector.h, vector.v);
}

bool Retracted(RealPoint handle, RealPoint anchor) {
  return !(Length(Between(anchor, handle)) > kShortestDirection);
}

// One anchor and the two points its join is judged by.
struct Join {
  PathSegment anchor;
  RealPoint arriving{};  // I
  RealPoint leaving{};   // O
  bool inReal = false;
  bool outReal = false;
};

[[nodiscard]] ErrorCode ReadJoin(ArtHandle path, const PathShape& shape, int32_t k, Join* join) {
  const int32_t n = shape.count;
  if (ErrorCode error = ReadAnchor(path, k, &join->anchor)) return error;
  const PathSegment& anchor = join->anchor;
  join->inReal = !Retracted(anchor.in, anchor.p);
  join->outReal = !Retracted(anchor.out, anchor.p);
  join->arriving = anchor.in;
  join->leaving = anchor.out;
  if (!join->inReal) {
    PathSegment before;
    if (ErrorCode error = ReadAnchor(path, k == 0 ? n - 1 : k - 1, &before)) return error;
    join->arriving = before.out;
  }
  if (!join->outReal) {
    PathSegment after;
    if (ErrorCode error = ReadAnchor(path, k == n - 1 ? 0 : k + 1, &after)) return error;
    join->leaving = after.in;
  }
  return kNoError;
}

// The sine of the angle between the arriving and the leaving direction; false
// when the join has no real handle or either direction has no length.
bool JoinSine(const Join& join, double* sine) {
  if (!join.inReal && !join.outReal) return false;
  const Vector u = Between(join.arriving, join.anchor.p);
  const Vector v = Between(join.anchor.p, join.leaving);
  const double lengthU = Length(u);
  const double lengthV = Length(v);
  if (!(lengthU > kShortestDirection) || !(lengthV > kShortestDirection)) return false;
  const double value = std::fabs(u.h * v.v - u.v * v.h) / lengthV / lengthU;
  if (!std::isfinite(value)) return false;
  *sine = std::min(value, 1.0);
  return true;
}

[[nodiscard]] ErrorCode IsCandidate(ArtHandle path, const PathShape& shape, int32_t k, double sineLimit,
                                    bool* candidate) {
  *candidate = false;
  Join join;
  if (ErrorCode error = ReadJoin(path, shape, k, &join)) return error;
  double sine = 0;
  *candidate = join.anchor.corner && JoinSine(join, &sine) && sine <= sineLimit;
  return kNoError;
}

// The sine limit of the setting, as the host's single-precision real
// arithmetic gives it. Preferences are used unchecked, so the angle is held
// to the palette's 0 to 90 degrees: beyond 90 the sine would fall again and
// exclude the very joins a larger angle admits.
double SineLimit() {
  const double degrees = std::clamp(gGlobals->SmoothTolerance, 0.0, kLargestAngleDegrees);
  const float radians = static_cast<float>(degrees) * static_cast<float>(std::numbers::pi / 180);
  return std::sin(radians);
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

struct SmoothSearchState {
  ArtHandle root = nullptr;
  double sineLimit = 0;
  bool passedSelection = false;
  bool found = false;
  bool hadSelection = false;
};

ErrorCode SearchNextInPath(ArtHandle path, void* userData) {
  SmoothSearchState& search = *static_cast<SmoothSearchState*>(userData);
  PathShape shape;
  if (ErrorCode error = ReadShape(path, &shape)) return error;
  if (shape.count < 1) return kNoError;
  int32_t q = -1;
  if (!search.hadSelection || search.passedSelection) {
    if (ErrorCode error = FindSmoothPoint(path, -1, search.sineLimit, &q)) return error;
  } else {
    bool selected = false;
    if (ErrorCode error = IsArtSelected(path, &selected)) return error;
    if (!selected) return kNoError;
    int32_t first = -1;
    for (int32_t index = 0; index < shape.count && first < 0; ++index) {
      SegmentSelectState state = kSegmentSelectNone;
      if (ErrorCode error = ReadState(path, index, &state)) return error;
      if (state == kSegmentSelectAnchor) first = index;
    }
    if (first < 0) return kNoError;
    search.passedSelection = true;
    if (ErrorCode error = FindSmoothPoint(path, first, search.sineLimit, &q)) return error;
    if (q < first) q = -1;  // found past the end of a closed path: before the selection
  }
  if (q < 0) return kNoError;
  if (ErrorCode error = DeselectAll(search.root)) return error;
  if (ErrorCode error = WriteState(path, q, kSegmentSelectAnchor)) return error;
  SetSelectionPending(true);
  search.found = true;
  search.hadSelection = true;
  StopWalk();
  return kNoError;
}

struct SearchAllState {
  double sineLimit = 0;
  bool found = false;
};

ErrorCode SearchAllInPath(ArtHandle path, void* userData) {
  SearchAllState& search = *static_cast<SearchAllState*>(userData);
  PathShape shape;
  if (ErrorCode error = ReadShape(path, &shape)) return error;
  for (int32_t k = FirstJoin(shape); k < EndOfJoins(shape); ++k) {
    bool candidate = false;
    if (ErrorCode error = IsCandidate(path, shape, k, search.sineLimit, &candidate)) return error;
    // Every join is written, so the path shows exactly what this search found.
    if (ErrorCode error = WriteState(path, k, candidate ? kSegmentSelectAnchor : kSegmentSelectNone))
      return error;
    if (candidate) {
      search.found = true;
      SetSelectionPending(true);
    }
  }
  return kNoError;
}

struct SmoothState {
  bool found = false;
};

RealPoint ProjectOntoLine(RealPoint point, const double centre[2], const double unit[2]) {
  const double along = (double{point.h} - centre[0]) * unit[0] + (double{point.v} - centre[1]) * unit[1];
  return {static_cast<float>(centre[0] + along * unit[0]), static_cast<float>(centre[1] + along * unit[1])};
}

ErrorCode SmoothInPath(ArtHandle path, void* userData) {
  SmoothState& smooth = *static_cast<SmoothState*>(userData);
  PathShape shape;
  if (ErrorCode error = ReadShape(path, &shape)) return error;
  for (int32_t k = FirstJoin(shape); k < EndOfJoins(shape); ++k) {
    SegmentSelectState state = kSegmentSelectNone;
    if (ErrorCode error = ReadState(path, k, &state)) return error;
    if (state != kSegmentSelectAnchor) continue;
    Join join;
    if (ErrorCode error = ReadJoin(path, shape, k, &join)) return error;
    const PathSegment& anchor = join.anchor;
    double centre[2] = {anchor.p.h, anchor.p.v};
    Vector direction;
    if (join.inReal && join.outReal) {
      // The anchor moves towards the weighted centre of the join, so that both
      // handles turn by about the same amount.
      centre[0] = (double{join.arriving.h} + 4 * double{anchor.p.h} + double{join.leaving.h}) / 6;
      centre[1] = (double{join.arriving.v} + 4 * double{anchor.p.v} + double{join.leaving.v}) / 6;
      direction = Between(join.arriving, join.leaving);
    } else if (join.inReal) {
      direction = Between(anchor.p, join.leaving);
    } else if (join.outReal) {
      direction = Between(join.arriving, anchor.p);
    } else {
      continue;
    }
    const double length = Length(direction);
    if (!(length > kShortestDirection) || !std::isfinite(length)) continue;
    const double unit[2] = {direction.h / length, direction.v / length};
    PathSegment smoothed = anchor;
    smoothed.p = ProjectOntoLine(anchor.p, centre, unit);
    smoothed.in = join.inReal ? ProjectOntoLine(anchor.in, centre, unit) : smoothed.p;
    smoothed.out = join.outReal ? ProjectOntoLine(anchor.out, centre, unit) : smoothed.p;
    smoothed.corner = false;
    if (ErrorCode error = suites::Path()->SetPathSegments(path, static_cast<int16_t>(k), 1, &smoothed))
      return error;
    smooth.found = true;
  }
  return kNoError;
}

struct ReadAngleState {
  double largestSine = 0;
  bool found = false;
};

ErrorCode ReadAngleInPath(ArtHandle path, void* userData) {
  ReadAngleState& read = *static_cast<ReadAngleState*>(userData);
  PathShape shape;
  if (ErrorCode error = ReadShape(path, &shape)) return error;
  for (int32_t k = FirstJoin(shape); k < EndOfJoins(shape); ++k) {
    SegmentSelectState state = kSegmentSelectNone;
    if (ErrorCode error = ReadState(path, k, &state)) return error;
    if (state != kSegmentSelectAnchor) continue;
    Join join;
    if (ErrorCode error = ReadJoin(path, shape, k, &join)) return error;
    double sine = 0;
    if (!join.anchor.corner || !JoinSine(join, &sine)) continue;
    read.largestSine = std::max(read.largestSine, sine);
    read.found = true;
  }
  return kNoError;
}

}  // namespace

ErrorCode FindSmoothPoint(ArtHandle path, int32_t start, double sineLimit, int32_t* anchor) {
  *anchor = -1;
  PathShape shape;
  if (ErrorCode error = ReadShape(path, &shape)) return error;
  const int32_t n = shape.count;
  if (n < 1) return kNoError;
  if (start >= n) return kBadParameterError;
  // Closed: the n - 1 anchors after start, around; open: up to the last but one.
  const int32_t first = start < 0 ? FirstJoin(shape) : start + 1;
  const int32_t end = shape.closed ? (start < 0 ? n : start + n) : n - 1;
  for (int32_t step = std::max(first, FirstJoin(shape)); step < end; ++step) {
    const int32_t k = step % n;
    bool candidate = false;
    if (ErrorCode error = IsCandidate(path, shape, k, sineLimit, &candidate)) return error;
    if (candidate) {
      *anchor = k;
      return kNoError;
    }
  }
  return kNoError;
}

ErrorCode SearchNextSmooth(ArtHandle root, bool* found) {
  *found = false;
  SmoothSearchState search;
  search.root = root;
  search.sineLimit = SineLimit();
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

ErrorCode SearchAllSmooth(ArtHandle root, bool* found) {
  *found = false;
  if (ErrorCode error = DeselectAll(root)) return error;
  SearchAllState search;
  search.sineLimit = SineLimit();
  if (ErrorCode error = WalkPaths(root, PathScope::kUsable, SearchAllInPath, &search)) return error;
  if (!search.found) suites::ToolkitBasic()->Beep();
  *found = search.found;
  return kNoError;
}

ErrorCode SmoothPoints(ArtHandle root, bool* found) {
  *found = false;
  if (!AnythingSelected(root)) return kNoError;
  if (root == nullptr) {
    if (ErrorCode error = SetUndoTexts()) return error;
  }
  SmoothState smooth;
  const ErrorCode error = WalkPaths(root, PathScope::kSelection, SmoothInPath, &smooth);
  *found = smooth.found;
  return error;
}

ErrorCode ReadSmoothAngle(ArtHandle root, double* angle, bool* found) {
  *found = false;
  if (!AnythingSelected(root)) return kNoError;
  ReadAngleState read;
  if (ErrorCode error = WalkPaths(root, PathScope::kSelection, ReadAngleInPath, &read)) return error;
  if (read.found) *angle = std::asin(read.largestSine) * 180 / std::numbers::pi + kReadMarginDegrees;
  *found = read.found;
  return kNoError;
}

}  // namespace contorneum
