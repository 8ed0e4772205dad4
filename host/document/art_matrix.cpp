/*
 * Applies and inverts a six-number affine matrix, working in double and rounding to float at the
 * end.
 */
#include "document/art_matrix.h"

#include <cmath>

#include "document/real_geometry.h"

namespace contorneum::host {

RealPoint ArtMatrix::Apply(const RealPoint& point) const {
  const double x = point.h;
  const double y = point.v;
  return RealPoint{static_cast<float>(double{a} * x + double{c} * y + double{tx}),
                   static_cast<float>(double{b} * x + double{d} * y + double{ty})};
}

std::optional<ArtMatrix> ArtMatrix::Inverted() const {
  const double det = double{a} * d - double{b} * c;
  // The finite check also catches NaN, which compares unequal to 0. With a = 2, d = 4, tx = 10 and
  // the rest 0, det is 8, ia 0.5 and itx -5: x = 3 goes to 16 and back to 3.
  if (det == 0.0 || !std::isfinite(det)) return std::nullopt;
  const double ia = d / det;
  const double ib = -b / det;
  const double ic = -c / det;
  const double id = a / det;
  const double itx = -(ia * tx + ic * ty);
  const double ity = -(ib * tx + id * ty);
  return ArtMatrix{static_cast<float>(ia), static_cast<float>(ib),  static_cast<float>(ic),
                   static_cast<float>(id), static_cast<float>(itx), static_cast<float>(ity)};
}

RealRect ArtMatrix::TransformBounds(const RealRect& rect) const {
  // All four corners count, since a rotation can make any of them an extreme.
  BoundsBuilder bounds;
  bounds.Add(Apply(RealPoint{rect.left, rect.top}));
  bounds.Add(Apply(RealPoint{rect.right, rect.top}));
  bounds.Add(Apply(RealPoint{rect.right, rect.bottom}));
  bounds.Add(Apply(RealPoint{rect.left, rect.bottom}));
  return *bounds.Result();
}

}  // namespace contorneum::host
