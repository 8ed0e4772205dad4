/*
 * Shifts a rectangle and intersects two by edge arithmetic; each output edge depends on that same
 * edge of the inputs, so the intersection may be written over a or b.
 */
#include "raster/pixel_rect.h"

#include <algorithm>

namespace contorneum {

void OffsetRect(PixelRect* rect, int32_t dx, int32_t dy) {
  rect->left += dx;
  rect->right += dx;
  rect->top += dy;
  rect->bottom += dy;
}

bool IntersectRects(const PixelRect& a, const PixelRect& b, PixelRect* intersection) {
  intersection->left = std::max(a.left, b.left);
  intersection->top = std::max(a.top, b.top);
  intersection->right = std::min(a.right, b.right);
  intersection->bottom = std::min(a.bottom, b.bottom);
  return intersection->left < intersection->right && intersection->top < intersection->bottom;
}

}  // namespace contorneum
