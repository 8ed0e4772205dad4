// Colour clustering of a raw pixel buffer: the pixels are linearised into
// three planes, segmented by mean shift in L*a*b*, and the cluster colours are
// turned into the 16-bit colours of the colour list: the mean source colour
// of each cluster's pixels.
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

// The final colour list of a segmentation of a pixel buffer (laid out as for
// FillLinearisedPlanes): each cluster's colour is the mean of the source
// colours of its member pixels, in 16 bits, so that a flat area gives back
// its own colour and not the centre's lossy trip through L*a*b*; a cluster
// without members falls back to its centre's colour. At most wantedCount of
// them (clamped as above), in cluster order.
std::vector<Rgb16> MemberColours(const void* pixels, int32_t bytesPerRow, int32_t width, int32_t height,
                                 int32_t depth, const Segmentation& segmentation, int32_t wantedCount);

}  // namespace contorneum
