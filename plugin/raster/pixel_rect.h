// Rectangles of pixel space (x to the right, rows down, one unit per pixel):
// left and top inside, right and bottom outside.
#pragma once

#include <cstdint>

#include "contorneum/art_types.h"

namespace contorneum {

inline int32_t RectWidth(const PixelRect& rect) {
  return rect.right - rect.left;
}
inline int32_t RectHeight(const PixelRect& rect) {
  return rect.bottom - rect.top;
}

// True when the rectangle holds no pixel.
inline bool IsRectEmpty(const PixelRect& rect) {
  return rect.left >= rect.right || rect.top >= rect.bottom;
}

// Moves the rectangle by (dx, dy) pixels.
void OffsetRect(PixelRect* rect, int32_t dx, int32_t dy);

// The common part of a and b in *intersection; true when it is not empty
// (left < right and top < bottom). An empty result is still written.
bool IntersectRects(const PixelRect& a, const PixelRect& b, PixelRect* intersection);

// left <= x < right and top <= y < bottom.
inline bool PointInRect(const PixelRect& rect, int32_t x, int32_t y) {
  return x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom;
}

// PixelRect is a C type of the interface: an operator== here would not be
// found from other namespaces, so equality is a named function.
inline bool SameRect(const PixelRect& a, const PixelRect& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

}  // namespace contorneum
