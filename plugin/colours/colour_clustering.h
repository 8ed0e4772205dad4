// Colour clustering of a raw pixel buffer: the pixels are linearised into
// three planes, segmented by mean shift in L*a*b*, and the cluster colours are
// turned into the 16-bit colours of the colour list, near-black and near-white
// snapped to pure black and white.
#pragma once

#include <cstdint>
#include <vector>

#include "colours/distinct_colours.h"
#include "colours/mean_shift_segmentation.h"
#include "contorneum/error_codes.h"

namespace contorneum {

// The most colours one extraction gives.
inline constexpr int32_t kMaxExtractedColours = 50;

struct Rgb16 {
  uint16_t red;
  uint16_t green;
  uint16_t blue;

  friend bool operator==(const Rgb16&, const Rgb16&) = default;
};

// The colour count an extraction asks the clustering for, from the wanted
// count of the command or tool: 0 (no preference) and anything above 50 give
// 50, 1 gives 2. The count is read as unsigned, so a negative one gives 50.
int32_t ExtractionColourCount(int32_t wantedCount);

// Fills planes with the linearised channels of a pixel buffer of width x height
// pixels, rows bytesPerRow bytes apart. Depth 32: bytes blue, green, red and an
// ignored fourth. Depth 16: little-endian 5-5-5 words, red in bits 10-14, green
// 5-9, blue 0-4. kVectorizeError for another depth, a negative size, a row
// stride shorter than a row or no pixels; kOutOfMemoryError when the planes
// cannot be allocated (or the image has more than 2^31 - 1 pixels).
[[nodiscard]] ErrorCode FillLinearisedPlanes(const void* pixels, int32_t bytesPerRow, int32_t width,
                                             int32_t height, int32_t depth, LinearisedPlanes* planes);

// Clusters the colours of a pixel buffer (laid out as for FillLinearisedPlanes)
// into at most wantedCount colours, in the order the clusters were found.
// wantedCount above 50 is taken as 50 and below 2 as 2; it chooses the
// segmentation's mode. progress may cancel: the search then stops and the
// colours found so far are used. Returns kTooFewColorsError when fewer than 2
// clusters are found (a one-colour image), kOutOfMemoryError when memory runs
// out, kUnexpectedFailureError when progress throws, the errors of
// FillLinearisedPlanes; colours is empty on every failure.
[[nodiscard]] ErrorCode ClusterPixelColours(const void* pixels, int32_t bytesPerRow, int32_t width,
                                            int32_t height, int32_t depth, int32_t wantedCount,
                                            const ClusterProgress& progress, std::vector<Rgb16>* colours);

// The final colour list of a segmentation: each cluster colour in 16 bits,
// pure black when every channel is at most 3277, pure white when every channel
// is above 62257; at most wantedCount of them (clamped as above).
std::vector<Rgb16> FinalColours(const std::vector<Rgb8>& clusterColours, int32_t wantedCount);

}  // namespace contorneum
