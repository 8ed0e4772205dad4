// Document space (v growing upwards, origin at the artboard's bottom-left) to
// the page space of SVG, PDF and EPS (y growing downwards, origin at the
// artboard's top-left). Every writer converts here and nowhere else, so no
// output needs a flipping transform.
#ifndef CONTORNEUM_HOST_FORMATS_PAGE_SPACE_H
#define CONTORNEUM_HOST_FORMATS_PAGE_SPACE_H

#include "contorneum/types.h"
#include "document/art_matrix.h"
#include "document/document.h"

namespace contorneum::host {

struct PagePoint {
  double x = 0, y = 0;
};

// Takes (x, y) to (a x + c y + e, b x + d y + f), as SVG's matrix(a b c d e f).
struct PageMatrix {
  double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
};

class PageSpace {
 public:
  explicit PageSpace(const Document& document)
      : width_(document.ArtboardWidth()), height_(document.ArtboardHeight()) {}

  double Width() const { return width_; }
  double Height() const { return height_; }

  PagePoint ToPage(const RealPoint& point) const { return PagePoint{point.h, height_ - double{point.v}}; }

  // The matrix that takes pixel space (x, row) of a raster to the page: the
  // raster's matrix applies to the raster point (x, -row), then v flips once.
  PageMatrix RasterToPage(const ArtMatrix& m) const {
    return PageMatrix{m.a, -double{m.b}, -double{m.c}, m.d, m.tx, height_ - double{m.ty}};
  }

 private:
  double width_;
  double height_;
};

}  // namespace contorneum::host

#endif
