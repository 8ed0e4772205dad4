// Clean-up of the mean-shift search's clusters. Takes the distinct colours, the
// per-pixel labels the search left (kUnassignedLabel where no cluster took the
// pixel) and the cluster centres; drops clusters without a large enough
// connected region (unless fewer than two would be left: fine detail), reassigns every pixel to a nearby
// centre, recomputes the centres and gives the cluster colours; optionally merges small regions into their
// neighbours. Regions are 4-connected in index space (see pixel_index_neighbours.h).
#pragma once

#include <cstdint>
#include <vector>

#include "colours/colour_conversion.h"
#include "colours/distinct_colours.h"
#include "contorneum/error_codes.h"

namespace contorneum {

struct CleanupParameters {
  float radius;              // R1 of the search
  int32_t smallClusterSize;  // clusters whose largest region is smaller are dropped
  bool mergeSmallRegions;
};

// Cleans labels and centres in place (both keep one entry per pixel and per
// remaining cluster) and sets colours to the final cluster colours. On return
// every pixel's label is below the cluster count, unless no cluster is left.
// kOutOfMemoryError when the scratch arrays cannot be allocated.
[[nodiscard]] ErrorCode CleanUpClusters(const DistinctColours& colours, const CleanupParameters& parameters,
                                        std::vector<uint8_t>* labels, std::vector<LabCentre>* centres,
                                        std::vector<Rgb8>* clusterColours);

// Merges every 4-connected region of fewer than s pixels, for s = 2, 4, 6, 8,
// into the neighbouring label whose centre is nearest, within a radius that
// starts at radius and grows on every pass. A region with no neighbour of
// another label (the whole image) keeps its label. labels are below
// centres.size() on entry and on return.
[[nodiscard]] ErrorCode MergeSmallRegions(const DistinctColours& colours, float radius,
                                          const std::vector<LabCentre>& centres,
                                          std::vector<uint8_t>* labels);

}  // namespace contorneum
