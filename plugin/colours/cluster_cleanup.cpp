// Clean-up of the mean-shift clusters: small clusters dropped, pixels
// reassigned to nearby centres, centres recomputed, small regions merged.
#include "colours/cluster_cleanup.h"

#include <algorithm>
#include <array>
#include <limits>
#include <new>

#include "colours/pixel_index_neighbours.h"

namespace contorneum {
namespace {

// The reassignment radius R0 after the first pass, relative to R1.
constexpr float kNeighbourRadiusFactor = 1.26f;
// Regions below these sizes are merged, smallest first.
constexpr std::array<int32_t, 4> kMergedRegionSizes = {2, 4, 6, 8};
constexpr int32_t kLargestMergedRegion = 8;

float SquaredDistance(const LabFeature& feature, const LabCentre& centre) {
  const float dl = static_cast<float>(feature.l) - centre.l;
  const float da = static_cast<float>(feature.a) - centre.a;
  const float db = static_cast<float>(feature.b) - centre.b;
  return dl * dl + da * da + db * db;
}

bool WithinRadius(const LabFeature& feature, const LabCentre& centre, float radius) {
  const float dl = static_cast<float>(feature.l) - centre.l;
  const float da = static_cast<float>(feature.a) - centre.a;
  const float db = static_cast<float>(feature.b) - centre.b;
  if (!(dl < radius && -dl < radius && da < radius && -da < radius && db < radius && -db < radius))
    return false;
  return dl * dl + da * da + db * db < radius * radius;
}

// The 4-connected regions of equal label, numbered in order of their first
// pixel, their pixels listed region after region in discovery order.
class ConnectedRegions {
 public:
  explicit ConnectedRegions(int32_t pixelCount) : regionOfPixel_(pixelCount), pixels_(pixelCount) {}

  void Find(const std::vector<uint8_t>& labels, int32_t width) {
    const int32_t pixelCount = static_cast<int32_t>(labels.size());
    const std::array<int32_t, 4> offsets = FourNeighbourOffsets(width);
    std::fill(regionOfPixel_.begin(), regionOfPixel_.end(), -1);
    starts_.clear();
    int32_t end = 0;
    for (int32_t seed = 0; seed < pixelCount; ++seed) {
      if (regionOfPixel_[seed] >= 0) continue;
      const int32_t region = static_cast<int32_t>(starts_.size());
      starts_.push_back(end);
      regionOfPixel_[seed] = region;
      pixels_[end++] = seed;
      // The region's own pixel list is the queue of the flood fill.
      for (int32_t head = starts_.back(); head < end; ++head) {
        const int32_t pixel = pixels_[head];
        for (const int32_t offset : offsets) {
          const int32_t neighbour = pixel + offset;
          if (neighbour < 0 || neighbour >= pixelCount) continue;
          if (regionOfPixel_[neighbour] >= 0 || labels[neighbour] != labels[pixel]) continue;
          regionOfPixel_[neighbour] = region;
          pixels_[end++] = neighbour;
        }
      }
    }
    starts_.push_back(end);
  }

  int32_t Count() const { return static_cast<int32_t>(starts_.size()) - 1; }
  int32_t Size(int32_t region) const { return starts_[region + 1] - starts_[region]; }
  const int32_t* Pixels(int32_t region) const { return pixels_.data() + starts_[region]; }

 private:
  std::vector<int32_t> regionOfPixel_;
  std::vector<int32_t> pixels_;
  std::vector<int32_t> starts_;
};

// Drops every cluster whose largest region is smaller than smallClusterSize;
// its pixels, and those no cluster took, get the new cluster count as label.
void DropClustersWithoutLargeRegion(int32_t width, int32_t smallClusterSize, ConnectedRegions& regions,
                                    std::vector<uint8_t>& labels, std::vector<LabCentre>& centres) {
  const int32_t clusterCount = static_cast<int32_t>(centres.size());
  regions.Find(labels, width);
  std::vector<int32_t> largest(clusterCount, 0);
  for (int32_t region = 0; region < regions.Count(); ++region) {
    const uint8_t label = labels[regions.Pixels(region)[0]];
    if (label < clusterCount) largest[label] = std::max(largest[label], regions.Size(region));
  }
  // Fine detail (a checkerboard, noise) leaves every cluster without a large
  // region; when the drop would leave fewer than two clusters, the clusters
  // are colours of the image, not stray speckles, and all stay.
  const auto large = std::count_if(largest.begin(), largest.end(),
                                   [smallClusterSize](int32_t size) { return size >= smallClusterSize; });
  if (large < 2) smallClusterSize = 0;
  std::vector<LabCentre> kept;
  std::array<uint8_t, 256> renumbered;
  for (int32_t cluster = 0; cluster < clusterCount; ++cluster) {
    if (largest[cluster] < smallClusterSize) continue;
    renumbered[cluster] = static_cast<uint8_t>(kept.size());
    kept.push_back(centres[cluster]);
  }
  const auto none = static_cast<uint8_t>(kept.size());
  for (int32_t cluster = 0; cluster < clusterCount; ++cluster) {
    if (largest[cluster] < smallClusterSize) renumbered[cluster] = none;
  }
  for (int32_t label = clusterCount; label < 256; ++label) renumbered[label] = none;
  for (uint8_t& label : labels) label = renumbered[label];
  centres = std::move(kept);
}

// For every distinct colour, the nearest centre (the lowest-numbered of equal
// distances), only within radius when withinRadius; else centres.size().
std::vector<uint8_t> NearestCentreOfColours(const DistinctColours& colours,
                                            const std::vector<LabCentre>& centres, bool withinRadius,
                                            float radius) {
  const auto clusterCount = static_cast<uint8_t>(centres.size());
  std::vector<uint8_t> nearest(colours.ColourCount(), clusterCount);
  for (int32_t colour = 0; colour < colours.ColourCount(); ++colour) {
    const LabFeature& feature = colours.features[colour];
    float best = std::numeric_limits<float>::infinity();
    for (uint8_t cluster = 0; cluster < clusterCount; ++cluster) {
      if (withinRadius && !WithinRadius(feature, centres[cluster], radius)) continue;
      const float distance = SquaredDistance(feature, centres[cluster]);
      if (distance < best) {
        best = distance;
        nearest[colour] = cluster;
      }
    }
  }
  return nearest;
}

// Every pixel takes the nearest centre within R1; then each pixel left without
// a cluster, in index order, takes the label of any 8-neighbour whose centre
// lies within R0 of it (the last such neighbour wins).
void ReassignToNearbyCentres(const DistinctColours& colours, float radius,
                             const std::vector<LabCentre>& centres, std::vector<uint8_t>& labels) {
  const std::vector<uint8_t> nearest = NearestCentreOfColours(colours, centres, true, radius);
  for (int32_t pixel = 0; pixel < colours.pixelCount; ++pixel)
    labels[pixel] = nearest[colours.colourOfPixel[pixel]];

  const auto none = static_cast<uint8_t>(centres.size());
  const float neighbourRadius = kNeighbourRadiusFactor * radius;
  const std::array<int32_t, 8> offsets = EightNeighbourOffsets(colours.width);
  for (int32_t pixel = 0; pixel < colours.pixelCount; ++pixel) {
    if (labels[pixel] != none) continue;
    const LabFeature& feature = colours.FeatureOfPixel(pixel);
    for (const int32_t offset : offsets) {
      const int32_t neighbour = pixel + offset;
      if (neighbour < 0 || neighbour >= colours.pixelCount) continue;
      const uint8_t label = labels[neighbour];
      if (label < none && WithinRadius(feature, centres[label], neighbourRadius)) labels[pixel] = label;
    }
  }
}

// Each centre becomes the mean feature of its pixels (a cluster left without
// pixels keeps its centre); then every pixel takes the nearest centre.
void Recentre(const DistinctColours& colours, std::vector<LabCentre>& centres, std::vector<uint8_t>& labels) {
  const size_t clusterCount = centres.size();
  std::vector<std::array<double, 3>> sums(clusterCount, {0.0, 0.0, 0.0});
  std::vector<int64_t> counts(clusterCount, 0);
  for (int32_t pixel = 0; pixel < colours.pixelCount; ++pixel) {
    const uint8_t label = labels[pixel];
    if (label >= clusterCount) continue;
    const LabFeature& feature = colours.FeatureOfPixel(pixel);
    sums[label][0] += feature.l;
    sums[label][1] += feature.a;
    sums[label][2] += feature.b;
    ++counts[label];
  }
  for (size_t cluster = 0; cluster < clusterCount; ++cluster) {
    if (counts[cluster] == 0) continue;
    const auto count = static_cast<double>(counts[cluster]);
    centres[cluster] =
        LabCentre{static_cast<float>(sums[cluster][0] / count), static_cast<float>(sums[cluster][1] / count),
                  static_cast<float>(sums[cluster][2] / count)};
  }
  const std::vector<uint8_t> nearest = NearestCentreOfColours(colours, centres, false, 0.0f);
  for (int32_t pixel = 0; pixel < colours.pixelCount; ++pixel)
    labels[pixel] = nearest[colours.colourOfPixel[pixel]];
}

// Merges one region (its pixels ascending) into its neighbours, pixel by pixel
// in passes of growing radius. When what is left of it borders no other label,
// it keeps its label.
void MergeRegion(const DistinctColours& colours, float radius, const std::vector<LabCentre>& centres,
                 const int32_t* pixels, int32_t size, std::vector<uint8_t>& labels) {
  const auto none = static_cast<uint8_t>(centres.size());
  const uint8_t original = labels[pixels[0]];
  for (int32_t i = 0; i < size; ++i) labels[pixels[i]] = none;
  const std::array<int32_t, 4> offsets = FourNeighbourOffsets(colours.width);
  float passRadius = radius;
  // The radius grows by 4, 8, 12, ... after each pass.
  for (int32_t pass = 1;; ++pass) {
    bool anyLeft = false;
    bool anyNeighbour = false;
    for (int32_t i = 0; i < size; ++i) {
      const int32_t pixel = pixels[i];
      if (labels[pixel] != none) continue;
      anyLeft = true;
      const LabFeature& feature = colours.FeatureOfPixel(pixel);
      uint8_t best = none;
      float bestDistance = std::numeric_limits<float>::infinity();
      for (const int32_t offset : offsets) {
        const int32_t neighbour = pixel + offset;
        if (neighbour < 0 || neighbour >= colours.pixelCount) continue;
        const uint8_t label = labels[neighbour];
        if (label == none) continue;
        anyNeighbour = true;
        const float distance = SquaredDistance(feature, centres[label]);
        if (distance < bestDistance || (distance == bestDistance && label < best)) {
          bestDistance = distance;
          best = label;
        }
      }
      if (best != none && bestDistance < passRadius * passRadius) labels[pixel] = best;
    }
    if (!anyLeft) return;
    if (!anyNeighbour) {
      // Nothing borders what is left: no radius would ever merge it.
      for (int32_t i = 0; i < size; ++i) {
        if (labels[pixels[i]] == none) labels[pixels[i]] = original;
      }
      return;
    }
    passRadius += 4.0f * static_cast<float>(pass);
  }
}

ErrorCode MergeSmallRegionsOrThrow(const DistinctColours& colours, float radius,
                                   const std::vector<LabCentre>& centres, ConnectedRegions& regions,
                                   std::vector<uint8_t>& labels) {
  for (const int32_t mergedBelow : kMergedRegionSizes) {
    regions.Find(labels, colours.width);
    for (int32_t region = 0; region < regions.Count(); ++region) {
      const int32_t size = regions.Size(region);
      if (size >= mergedBelow) continue;
      // Fewer than 8 pixels: an insertion sort puts them in index order.
      std::array<int32_t, kLargestMergedRegion> pixels{};
      const int32_t* found = regions.Pixels(region);
      for (int32_t i = 0; i < size; ++i) {
        int32_t j = i;
        for (; j > 0 && pixels[j - 1] > found[i]; --j) pixels[j] = pixels[j - 1];
        pixels[j] = found[i];
      }
      MergeRegion(colours, radius, centres, pixels.data(), size, labels);
    }
  }
  return kNoError;
}

}  // namespace

ErrorCode MergeSmallRegions(const DistinctColours& colours, float radius,
                            const std::vector<LabCentre>& centres, std::vector<uint8_t>* labels) {
  try {
    ConnectedRegions regions(colours.pixelCount);
    return MergeSmallRegionsOrThrow(colours, radius, centres, regions, *labels);
  } catch (const std::bad_alloc&) {
    return kOutOfMemoryError;
  }
}

ErrorCode CleanUpClusters(const DistinctColours& colours, const CleanupParameters& parameters,
                          std::vector<uint8_t>* labels, std::vector<LabCentre>* centres,
                          std::vector<Rgb8>* clusterColours) {
  clusterColours->clear();
  try {
    ConnectedRegions regions(colours.pixelCount);
    DropClustersWithoutLargeRegion(colours.width, parameters.smallClusterSize, regions, *labels, *centres);
    if (centres->empty()) return kNoError;
    ReassignToNearbyCentres(colours, parameters.radius, *centres, *labels);
    Recentre(colours, *centres, *labels);
    for (const LabCentre& centre : *centres) clusterColours->push_back(LabToRgb8(centre));
    if (parameters.mergeSmallRegions) {
      return MergeSmallRegionsOrThrow(colours, parameters.radius, *centres, regions, *labels);
    }
    return kNoError;
  } catch (const std::bad_alloc&) {
    clusterColours->clear();
    return kOutOfMemoryError;
  }
}

}  // namespace contorneum
