// The affine matrix that places raster and placed art in the document.
//
// A point (x, y) goes to x' = a x + c y + tx, y' = b x + d y + ty. For raster
// art the point is the raster point (x, -row) of pixel space, and the result is
// in document space.
#ifndef CONTORNEUM_HOST_DOCUMENT_ART_MATRIX_H
#define CONTORNEUM_HOST_DOCUMENT_ART_MATRIX_H

#include <optional>

#include "contorneum/types.h"

namespace contorneum::host {

struct ArtMatrix {
  float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

  // Computed in double so that a large translation does not eat the fraction.
  RealPoint Apply(const RealPoint& point) const;
  // The inverse, or nothing when the matrix is singular (or not finite).
  std::optional<ArtMatrix> Inverted() const;
  // The bounds of the four transformed corners of a rectangle.
  RealRect TransformBounds(const RealRect& rect) const;

  friend bool operator==(const ArtMatrix&, const ArtMatrix&) = default;
};

}  // namespace contorneum::host

#endif
