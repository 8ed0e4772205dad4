// Path art: anchors, the closed flag, the per-anchor selection and the style.
//
// Segment counts cross the interface as signed 16-bit numbers, so a path never
// holds more than kMaxPathSegments anchors: every call that would go past it
// is refused with kTooManySegmentsError and leaves the path as it was.
#ifndef CONTORNEUM_HOST_DOCUMENT_PATH_H
#define CONTORNEUM_HOST_DOCUMENT_PATH_H

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "contorneum/error_codes.h"
#include "contorneum/types.h"
#include "document/art_style.h"

namespace contorneum::host {

inline constexpr int32_t kMaxPathSegments = INT16_MAX;

// One anchor: its point, the in handle (towards the previous anchor), the out
// handle (towards the next) and whether the anchor is a corner rather than
// smooth. The curve from anchor j to j + 1 is p(j), out(j), in(j+1), p(j+1).
struct PathSegment {
  RealPoint p{};
  RealPoint in{};
  RealPoint out{};
  bool corner = true;

  friend bool operator==(const PathSegment& a, const PathSegment& b);
};

// Selection state of one anchor, numbered as the host reports it.
enum class SegmentSelectState : uint8_t {
  kNone = 0,
  kAnchor = 1,  // the anchor and both its handles
  kInHandle = 2,
  kOutHandle = 3,
  kInAndOutHandles = 4,
};

class PathArt {
 public:
  PathArt() = default;  // no anchors, open, default style

  int16_t SegmentCount() const { return static_cast<int16_t>(segments_.size()); }
  std::span<const PathSegment> Segments() const { return segments_; }

  // Copies count anchors from index first into out. kBadParameterError when the
  // range is not inside the path or out is null with count > 0.
  [[nodiscard]] ErrorCode GetSegments(int32_t first, int32_t count, PathSegment* out) const;
  // Overwrites count anchors from index first; the range must be inside the
  // path (it does not grow it). Selection states are kept.
  [[nodiscard]] ErrorCode SetSegments(int32_t first, int32_t count, const PathSegment* in);
  // Replaces every anchor; all selection states become kNone.
  [[nodiscard]] ErrorCode AssignSegments(std::span<const PathSegment> segments);
  // Inserts anchors before index `before` (0..count); they are not selected.
  [[nodiscard]] ErrorCode InsertSegments(int32_t before, std::span<const PathSegment> segments);
  // Removes count anchors from index first.
  [[nodiscard]] ErrorCode DeleteSegments(int32_t first, int32_t count);
  // Truncates, or grows by copies of the last anchor (zero anchors on an empty
  // path), unselected.
  [[nodiscard]] ErrorCode SetSegmentCount(int32_t count);

  bool Closed() const { return closed_; }
  void SetClosed(bool closed) { closed_ = closed; }

  // kNone for an index outside the path.
  SegmentSelectState SelectState(int32_t index) const;
  // kBadParameterError for an index outside the path or a value outside the enum.
  [[nodiscard]] ErrorCode SetSelectState(int32_t index, SegmentSelectState state);
  void SetAllSelectStates(SegmentSelectState state);
  bool AnySegmentSelected() const;

  const PathStyle& Style() const { return style_; }
  void SetStyle(const PathStyle& style) { style_ = style; }

  // Bounds of every anchor and handle (not the tighter curve bounds); nothing
  // for a path without anchors.
  std::optional<RealRect> Bounds() const;

  friend bool operator==(const PathArt&, const PathArt&) = default;
  // The same anchors, closed flag and style, whatever is selected.
  bool SameExceptSelection(const PathArt& other) const {
    return segments_ == other.segments_ && closed_ == other.closed_ && style_ == other.style_;
  }

 private:
  bool RangeInside(int32_t first, int32_t count) const;

  std::vector<PathSegment> segments_;
  std::vector<SegmentSelectState> selection_;  // always as long as segments_
  bool closed_ = false;
  PathStyle style_;
};

}  // namespace contorneum::host

#endif
