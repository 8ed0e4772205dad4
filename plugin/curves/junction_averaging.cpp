#include "curves/junction_averaging.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "curves/curve_geometry.h"
#include "curves/fit_primitive.h"
#include "curves/frame_contour.h"
#include "curves/outline_point.h"
#include "raster/handle_lock.h"
#include "raster/handle_span.h"

namespace contorneum {
namespace {

// One end of a contour at the junction.
struct EndVisit {
  RealPoint* anchor;  // valid during the visit only
  double weight;      // in this listing
  bool frame;         // the end of a piece along the image's frame
  bool horizontal;    // that piece runs along the top or bottom side
  double length;      // that piece's length
  Point2 inward;      // a point the piece passes before its end: the handle, or the far anchor
  MemHandle points;   // the contour's outline polygon
  bool atStart;       // the end is the contour's start
};

// Visits the end pieces of the contour that touch the junction.
template <typename Visit>
[[nodiscard]] ErrorCode ForEachEnd(MemHandle junction, MemHandle contourHandle, Visit&& visit) {
  Contour contour{};
  if (ErrorCode error = ReadContour(contourHandle, &contour)) return error;
  if (contour.primitives == 0) return kNoError;
  const bool starts = contour.startJunction == junction;
  const bool ends = contour.endJunction == junction;
  if (!starts && !ends) return kNoError;
  size_t count = 0;
  if (ErrorCode error = CountRecords(contour.primitives, 0, sizeof(FitPrimitive), &count)) return error;
  if (count == 0) return kNoError;
  const bool frame = IsFrameContour(contour);
  HandleLock lock;
  if (ErrorCode error = lock.Lock(contour.primitives)) return error;
  FitPrimitive* pieces = lock.As<FitPrimitive>();
  const double share = starts && ends ? 0.5 : 1.0;
  auto endOf = [&](FitPrimitive& piece, RealPoint* anchor, RealPoint handle, RealPoint far, bool atStart) {
    const bool handleApart = handle.h != anchor->h || handle.v != anchor->v;
    visit(EndVisit{anchor, share * std::max(static_cast<double>(piece.arc.arcLength), kMinEndWeight), frame,
                   piece.p0.v == piece.p3.v, static_cast<double>(piece.arc.arcLength),
                   ToPoint2(handleApart ? handle : far), contour.points, atStart});
  };
  if (starts) endOf(pieces[0], &pieces[0].p0, pieces[0].p1, pieces[0].p3, true);
  if (ends)
    endOf(pieces[count - 1], &pieces[count - 1].p3, pieces[count - 1].p2, pieces[count - 1].p0, false);
  return lock.Unlock();
}

// Moves the end vertex of an open outline polygon to p, with the length of
// the side there (the later walks along the polygon read it).
[[nodiscard]] ErrorCode MovePolygonEnd(MemHandle points, bool atStart, Point2 p) {
  size_t count = 0;
  if (points == 0) return kNoError;
  if (ErrorCode error = CountRecords(points, 0, sizeof(OutlinePoint), &count)) return error;
  if (count < 2) return kNoError;
  HandleLock lock;
  if (ErrorCode error = lock.Lock(points)) return error;
  OutlinePoint* v = lock.As<OutlinePoint>();
  OutlinePoint& end = v[atStart ? 0 : count - 1];
  end.x = static_cast<float>(p.x);
  end.y = static_cast<float>(p.y);
  const size_t later = atStart ? 1 : count - 1;  // the vertex whose len is the side
  v[later].len =
      static_cast<float>(Distance(Point2{v[later].x, v[later].y}, Point2{v[later - 1].x, v[later - 1].y}));
  return lock.Unlock();
}

// Where a boundary inside meets the frame, its end may slide along the frame
// but never leave it, so that the border stays covered to its last pixel. It
// goes to where the inner ends' tangents cross the frame (their average by
// weight), which keeps their direction, held within half of the frame's
// pieces there so that none turns back; at a corner of the image it stays.
// The outline polygons of its contours end at the junction's new place, which is
// as much on the region's border as the pixel corner was: the frame cuts the
// boundary off there, and the staircase's last corner stands off the line of
// its steps by up to a pixel and more (the inner curves left their polygons
// there by up to 1.35 tolerances; held within a tolerance of the corner
// instead, a slanted edge lost its line at the frame and the mismatch of flat
// colours rose by a sixth).
class FrameJunction {
 public:
  void Add(const EndVisit& end) {
    const Point2 point = ToPoint2(*end.anchor);
    if (end.frame) {
      point_ = point;
      (end.horizontal ? horizontal_ : vertical_) = true;
      shortest_ = std::min(shortest_, end.length);
    } else if (innerCount_ < kMaxInner) {
      inner_[innerCount_++] = {point, end.inward, end.weight};
    }
  }
  bool OnFrame() const { return horizontal_ || vertical_; }

  Point2 Place() const {
    if (horizontal_ == vertical_ || innerCount_ == 0) return point_;
    double sum = 0;
    double total = 0;
    for (size_t i = 0; i < innerCount_; ++i) {
      const Inner& end = inner_[i];
      // Along the frame (x on a horizontal side, y on a vertical one).
      const double along = horizontal_ ? end.point.x : end.point.y;
      const double across = horizontal_ ? end.point.y - point_.y : end.point.x - point_.x;
      const Point2 d = end.point - end.inward;
      const double dAlong = horizontal_ ? d.x : d.y;
      const double dAcross = horizontal_ ? d.y : d.x;
      // A tangent that runs along the frame crosses it nowhere: the end is
      // dropped onto the frame instead.
      const bool crosses = std::abs(dAcross) > 0.1 * std::abs(dAlong) && std::abs(dAcross) > 1e-9;
      sum += end.weight * (crosses ? along - across * dAlong / dAcross : along);
      total += end.weight;
    }
    const double origin = horizontal_ ? point_.x : point_.y;
    const double limit = 0.5 * shortest_;
    const double slid = origin + std::clamp(sum / total - origin, -limit, limit);
    return horizontal_ ? Point2{slid, point_.y} : Point2{point_.x, slid};
  }

 private:
  struct Inner {
    Point2 point, inward;
    double weight;
  };

  // A junction has four ways out, and a loop's two ends are listed twice.
  static constexpr size_t kMaxInner = 8;
  Point2 point_;
  bool horizontal_ = false;
  bool vertical_ = false;
  double shortest_ = std::numeric_limits<double>::infinity();
  Inner inner_[kMaxInner] = {};
  size_t innerCount_ = 0;
};

}  // namespace

ErrorCode AverageJunctionEnds(MemHandle junction) {
  // Averaging moves the contours' ends, never the junction's entries.
  std::vector<MemHandle> contours;
  if (ErrorCode error = CopyHandles(junction, kJunctionHeaderSize, &contours)) return error;
  FrameJunction frame;
  Point2 sum;
  double total = 0;
  for (MemHandle contour : contours) {
    if (ErrorCode error = ForEachEnd(junction, contour, [&](const EndVisit& end) {
          sum = sum + end.weight * ToPoint2(*end.anchor);
          total += end.weight;
          frame.Add(end);
        })) {
      return error;
    }
  }
  if (!(total > kMinTotalEndWeight)) return kNoError;
  const RealPoint average = ToRealPoint(frame.OnFrame() ? frame.Place() : (1 / total) * sum);

  for (MemHandle contour : contours) {
    ErrorCode moved = kNoError;
    if (ErrorCode error = ForEachEnd(junction, contour, [&](const EndVisit& end) {
          *end.anchor = average;
          if (frame.OnFrame() && moved == kNoError)
            moved = MovePolygonEnd(end.points, end.atStart, ToPoint2(average));
        })) {
      return error;
    }
    if (moved != kNoError) return moved;
  }
  return kNoError;
}

ErrorCode AverageAllJunctions(MemHandle junctionList) {
  // Locked once: averaging never changes the list.
  HandleSpan<MemHandle> junctions;
  if (ErrorCode error = junctions.Open(junctionList)) return error;
  for (MemHandle junction : junctions) {
    if (ErrorCode error = AverageJunctionEnds(junction)) return error;
  }
  return junctions.Close();
}

}  // namespace contorneum
