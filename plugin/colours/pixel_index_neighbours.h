// Neighbours of a pixel as offsets in index space (index = row * width + x).
// The clustering applies them to the index without regard to row ends: at the
// end of a row, "right" is the first pixel of the next row. Only indexes
// outside the image (below 0 or from the pixel count on) are skipped. This
// folding is part of what fixes the extracted colours, so it is kept as is.
#pragma once

#include <array>
#include <cstdint>

namespace contorneum {

// Clockwise from the top-left: -w-1, -w, -w+1, +1, +w+1, +w, +w-1, -1.
inline std::array<int32_t, 8> EightNeighbourOffsets(int32_t width) {
  return {-width - 1, -width, -width + 1, 1, width + 1, width, width - 1, -1};
}

// The 4-neighbours are the second, fourth, sixth and eighth of the eight.
inline std::array<int32_t, 4> FourNeighbourOffsets(int32_t width) {
  return {-width, 1, width, -1};
}

}  // namespace contorneum
