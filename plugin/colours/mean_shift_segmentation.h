// Mean-shift colour segmentation in L*a*b*. Takes linearised RGB planes and a
// mode; finds dense colour clusters one at a time from random start windows
// followed by mean shift, removes each cluster's pixels (grown by one layer of
// neighbours) from the search, then cleans the segmentation of small clusters
// and regions. Gives the cluster colours in cluster order and the label of
// every pixel.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "colours/colour_conversion.h"
#include "colours/distinct_colours.h"
#include "contorneum/error_codes.h"

namespace contorneum {

// The most clusters one segmentation finds.
inline constexpr int32_t kMaxClusters = 50;

// The label of a pixel that no cluster has taken during the search.
inline constexpr uint8_t kUnassignedLabel = 255;

// How coarse the segmentation is: mode 0 for many colours, 2 for few.
struct ModeParameters {
  int32_t radiusFactor;      // R1 = sqrt(trace of the covariance / 100) times this
  int32_t minimumSize;       // the size threshold T is at least this many pixels
  int32_t sizeDivisor;       // ... and at least sqrt(pixel count) / this
  int32_t growthNeighbours;  // a pixel joins a cluster with more selected 8-neighbours than this
  int32_t smallClusterSize;  // a cluster whose largest region is smaller is dropped; 0: use T
  bool mergeSmallRegions;    // regions below 2, 4, 6, 8 pixels are merged into neighbours
  int32_t mostColours;       // the largest wanted count that chooses this mode
};

inline constexpr int32_t kModeCount = 3;

// The parameters of mode 0, 1 or 2.
const ModeParameters& ParametersOfMode(int32_t mode);

// The mode for a wanted colour count: 2 to 8 gives mode 2, 9 to 30 mode 1,
// 31 and more mode 0 (below 2 is treated as 2).
int32_t ModeForColourCount(int32_t wantedCount);

// Called before each cluster search with the pixels taken so far and the pixel
// count; returns true when the user cancelled. Empty: never cancelled.
using ClusterProgress = std::function<bool(int64_t done, int64_t total)>;

struct Segmentation {
  std::vector<Rgb8> colours;       // by cluster number (linearised RGB)
  std::vector<LabCentre> centres;  // by cluster number
  std::vector<uint8_t> labels;     // by pixel: its cluster number
  // By pixel: its cluster when the centres were last computed, before small
  // regions were merged away; the pixels whose colours a cluster stands for.
  std::vector<uint8_t> memberLabels;
  float radius = 0.0f;  // R1

  int32_t ClusterCount() const { return static_cast<int32_t>(colours.size()); }
};

// Segments planes with the parameters of mode (0 to 2). A cancel from progress
// ends the search early and the clusters found so far are kept: that is not an
// error. Fewer than 2 clusters is not an error here either; the caller decides.
// kOutOfMemoryError when the working arrays cannot be allocated (segmentation
// is then empty); kBadParameterError for a mode outside 0 to 2 or planes whose sizes
// do not match their width and height; kUnexpectedFailureError when progress throws.
[[nodiscard]] ErrorCode SegmentColours(const LinearisedPlanes& planes, int32_t mode,
                                       const ClusterProgress& progress, Segmentation* segmentation);

}  // namespace contorneum
