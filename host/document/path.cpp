/*
 * Edits a path's anchors while keeping two parallel vectors, segments_ and selection_, at the same
 * length. Ranges and the anchor limit are checked first, and memory is obtained before either
 * vector changes, so a failed call leaves the path as it was. SegmentCount narrows to 16 bits and
 * relies on the growing calls here enforcing kMaxPathSegments.
 */
#include "document/path.h"

#include <algorithm>
#include <new>

#include "document/real_geometry.h"

namespace contorneum::host {

bool operator==(const PathSegment& a, const PathSegment& b) {
  return SamePoint(a.p, b.p) && SamePoint(a.in, b.in) && SamePoint(a.out, b.out) && a.corner == b.corner;
}

bool PathArt::RangeInside(int32_t first, int32_t count) const {
  // The sum is taken in 64 bits because first + count could overflow 32 bits, for instance
  // INT32_MAX + 1. An empty range is accepted even at first equal to the anchor count.
  return first >= 0 && count >= 0 && int64_t{first} + count <= static_cast<int64_t>(segments_.size());
}

ErrorCode PathArt::GetSegments(int32_t first, int32_t count, PathSegment* out) const {
  if (!RangeInside(first, count) || (count > 0 && out == nullptr)) return kBadParameterError;
  std::copy_n(segments_.begin() + first, count, out);
  return kNoError;
}

ErrorCode PathArt::SetSegments(int32_t first, int32_t count, const PathSegment* in) {
  if (!RangeInside(first, count) || (count > 0 && in == nullptr)) return kBadParameterError;
  std::copy_n(in, count, segments_.begin() + first);
  return kNoError;
}

ErrorCode PathArt::AssignSegments(std::span<const PathSegment> segments) {
  if (segments.size() > static_cast<size_t>(kMaxPathSegments)) return kTooManySegmentsError;
  // Both replacements are built aside and then swapped in, which cannot fail, so anchors and
  // selection change together or not at all.
  try {
    std::vector<PathSegment> newSegments(segments.begin(), segments.end());
    std::vector<SegmentSelectState> newSelection(segments.size(), SegmentSelectState::kNone);
    segments_.swap(newSegments);
    selection_.swap(newSelection);
  } catch (const std::bad_alloc&) {
    return kOutOfMemoryError;
  }
  return kNoError;
}

ErrorCode PathArt::InsertSegments(int32_t before, std::span<const PathSegment> segments) {
  if (before < 0 || before > SegmentCount()) return kBadParameterError;
  if (segments_.size() + segments.size() > static_cast<size_t>(kMaxPathSegments)) {
    return kTooManySegmentsError;
  }
  try {
    // Reserve both first so that the second insert cannot fail after the first.
    segments_.reserve(segments_.size() + segments.size());
    selection_.reserve(selection_.size() + segments.size());
  } catch (const std::bad_alloc&) {
    return kOutOfMemoryError;
  }
  segments_.insert(segments_.begin() + before, segments.begin(), segments.end());
  // Inserting at the same index keeps each existing anchor paired with its own state: inserting
  // two before index 1 moves the state of anchor 1 to index 3.
  selection_.insert(selection_.begin() + before, segments.size(), SegmentSelectState::kNone);
  return kNoError;
}

ErrorCode PathArt::DeleteSegments(int32_t first, int32_t count) {
  if (!RangeInside(first, count)) return kBadParameterError;
  segments_.erase(segments_.begin() + first, segments_.begin() + first + count);
  selection_.erase(selection_.begin() + first, selection_.begin() + first + count);
  return kNoError;
}

ErrorCode PathArt::SetSegmentCount(int32_t count) {
  if (count < 0) return kBadParameterError;
  if (count > kMaxPathSegments) return kTooManySegmentsError;
  // Copied by value because the reserve below may move the storage that back() refers to. Growing
  // three anchors to five makes indices 3 and 4 copies of anchor 2.
  const PathSegment filler = segments_.empty() ? PathSegment{} : segments_.back();
  // When shrinking, these reserves do nothing; when growing, they ensure that neither resize below
  // has to allocate.
  try {
    segments_.reserve(count);
    selection_.reserve(count);
  } catch (const std::bad_alloc&) {
    return kOutOfMemoryError;
  }
  segments_.resize(count, filler);
  selection_.resize(count, SegmentSelectState::kNone);
  return kNoError;
}

SegmentSelectState PathArt::SelectState(int32_t index) const {
  if (index < 0 || index >= SegmentCount()) return SegmentSelectState::kNone;
  return selection_[index];
}

ErrorCode PathArt::SetSelectState(int32_t index, SegmentSelectState state) {
  if (index < 0 || index >= SegmentCount()) return kBadParameterError;
  // An enum variable can carry a number outside its named values, so the range is checked here; 5
  // is refused, for example.
  if (static_cast<uint8_t>(state) > static_cast<uint8_t>(SegmentSelectState::kInAndOutHandles)) {
    return kBadParameterError;
  }
  selection_[index] = state;
  return kNoError;
}

void PathArt::SetAllSelectStates(SegmentSelectState state) {
  std::fill(selection_.begin(), selection_.end(), state);
}

bool PathArt::AnySegmentSelected() const {
  return std::any_of(selection_.begin(), selection_.end(),
                     [](SegmentSelectState s) { return s != SegmentSelectState::kNone; });
}

// Handles count as well as points, so the box can be larger than the drawn curve, but it encloses
// it: a Bézier curve stays within the hull of its control points.
std::optional<RealRect> PathArt::Bounds() const {
  BoundsBuilder bounds;
  for (const PathSegment& segment : segments_) {
    bounds.Add(segment.p);
    bounds.Add(segment.in);
    bounds.Add(segment.out);
  }
  return bounds.Result();
}

}  // namespace contorneum::host
