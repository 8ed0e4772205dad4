// The distinct colours of an image of linearised RGB planes: every distinct
// (R, G, B) triple in increasing order of its 24-bit key R*65536 + G*256 + B,
// with its pixel count and L*a*b* feature, and the map from each pixel to its
// distinct colour. Mean shift then costs the number of distinct colours, not
// the number of pixels.
#pragma once

#include <cstdint>
#include <vector>

#include "colours/colour_conversion.h"
#include "contorneum/error_codes.h"

namespace contorneum {

// Three 8-bit planes of linearised channels, rows back to back without padding.
struct LinearisedPlanes {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint8_t> red;
  std::vector<uint8_t> green;
  std::vector<uint8_t> blue;

  int32_t PixelCount() const { return width * height; }
};

struct DistinctColours {
  int32_t width = 0;
  int32_t pixelCount = 0;
  std::vector<uint32_t> keys;          // ascending
  std::vector<int32_t> pixelCounts;    // by distinct colour
  std::vector<LabFeature> features;    // by distinct colour
  std::vector<int32_t> colourOfPixel;  // by pixel index

  int32_t ColourCount() const { return static_cast<int32_t>(keys.size()); }
  const LabFeature& FeatureOfPixel(int32_t pixel) const { return features[colourOfPixel[pixel]]; }
};

// Fills colours from planes (whose three planes hold width * height bytes each).
// kOutOfMemoryError when the tables cannot be allocated; colours is then empty.
[[nodiscard]] ErrorCode FindDistinctColours(const LinearisedPlanes& planes, DistinctColours* colours);

}  // namespace contorneum
