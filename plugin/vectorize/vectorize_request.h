// What one vectorization run is given: the raster to trace and the rectangle
// the user clicked or dragged over it.
#pragma once

#include <cstdint>

#include "contorneum/art_types.h"
#include "contorneum/types.h"

namespace contorneum {

struct VectorizeRequest {
  ArtHandle target = nullptr;  // the raster art
  // Document space (v up). A click gives a small square centred on the click
  // point, a drag the dragged rectangle; playback leaves it empty at the origin.
  RealRect area{};
  int32_t dragged = 0;  // non-zero when the user dragged a rectangle
};

}  // namespace contorneum
