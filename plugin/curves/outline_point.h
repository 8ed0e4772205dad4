// One vertex of a contour's outline polygon. The array of a contour lives in
// the MemHandle of its points field: the outline polygon builds it with x and
// y, the segmentation fills len and weight.
#pragma once

#include <cstddef>

namespace contorneum {

struct OutlinePoint {
  float x, y;    // pixel space
  float len;     // distance from the previous vertex (0 for vertex 0 of an open outline)
  float weight;  // half the sum of the two sides that meet here
};
static_assert(sizeof(OutlinePoint) == 16);

}  // namespace contorneum
