// Comparisons and bounds of document-space points and rectangles.
//
// RealRect is document space, v growing upwards: top is the larger v.
#ifndef CONTORNEUM_HOST_DOCUMENT_REAL_GEOMETRY_H
#define CONTORNEUM_HOST_DOCUMENT_REAL_GEOMETRY_H

#include <algorithm>
#include <optional>

#include "contorneum/types.h"

namespace contorneum::host {

// Exact comparisons: the document model stores what it was given, and "did it
// change" means "is any bit different", not "is it close".
inline bool SamePoint(const RealPoint& a, const RealPoint& b) {
  return a.h == b.h && a.v == b.v;
}
inline bool SameRect(const RealRect& a, const RealRect& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Grows a rectangle point by point; empty until the first point.
class BoundsBuilder {
 public:
  void Add(const RealPoint& point) {
    if (!rect_) {
      rect_ = RealRect{point.h, point.v, point.h, point.v};
      return;
    }
    rect_->left = std::min(rect_->left, point.h);
    rect_->right = std::max(rect_->right, point.h);
    rect_->bottom = std::min(rect_->bottom, point.v);
    rect_->top = std::max(rect_->top, point.v);
  }
  void Add(const RealRect& rect) {
    Add(RealPoint{rect.left, rect.bottom});
    Add(RealPoint{rect.right, rect.top});
  }
  // The rectangle of every point added, or nothing when none was.
  const std::optional<RealRect>& Result() const { return rect_; }

 private:
  std::optional<RealRect> rect_;
};

}  // namespace contorneum::host

#endif
