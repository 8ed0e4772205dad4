// The mean-shift search: statistics of the distinct colours give the window
// radius and the size threshold; each cluster starts from the best of a few
// random windows, follows the mean shift over the remaining distinct colours,
// and takes the remaining pixels of its colours plus one layer of neighbours.
// The growth leaves alone pixels whose colour could make a cluster of its own.
// Steps cost the number of remaining distinct colours; only the selection,
// growth and removal of pixels touch every remaining pixel.
#include "colours/mean_shift_segmentation.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <new>

#include "colours/cluster_cleanup.h"
#include "colours/extraction_random.h"
#include "colours/pixel_index_neighbours.h"

namespace contorneum {
namespace {

constexpr ModeParameters kModes[kModeCount] = {
    {2, 50, 4, 2, 10, false, 50},
    {3, 100, 2, 1, 20, true, 30},
    {4, 400, 1, 0, 0, true, 8},
};

// Random start windows tried per cluster until the first rejection, then one.
constexpr int32_t kInitialTrials = 25;
// The search ends at this many rejected clusters.
constexpr int32_t kMaxRejections = 11;
// A start window that has not converged after this many mean shifts is given
// up; the extraction has always stopped there, and its colours depend on it.
constexpr int32_t kMaxShiftSteps = 10;
// Mean shift has converged when the centre moves less than this, squared.
constexpr float kConvergedSquaredShift = 0.1f;
// Cheap pre-tests of the sphere: the L1 norm of 2 or 3 components inside a
// sphere of radius R is below sqrt(2) R or sqrt(3) R.
constexpr float kSqrt2 = 1.4142f;
constexpr float kSqrt3 = 1.7321f;

// A distinct colour with pixels left in the search.
struct RemainingColour {
  float l;
  float a;
  float b;
  int32_t count;   // its pixels not yet in a cluster
  int32_t colour;  // index in DistinctColours
};

class MeanShiftSearch {
 public:
  MeanShiftSearch(const DistinctColours& colours, const ModeParameters& mode)
      : colours_(colours),
        mode_(mode),
        pixelCount_(colours.pixelCount),
        offsets_(EightNeighbourOffsets(colours.width)),
        labels_(colours.pixelCount, kUnassignedLabel),
        remainingCounts_(colours.pixelCounts),
        // Padded by a row and a pixel on both sides, so that neighbours outside
        // the image can be read and written without a bounds test.
        selectedPadded_(PaddedSize(colours), 0),
        neighbourCountsPadded_(PaddedSize(colours), 0),
        selected_(selectedPadded_.data() + colours.width + 1),
        neighbourCounts_(neighbourCountsPadded_.data() + colours.width + 1) {
    remaining_.resize(pixelCount_);
    for (int32_t pixel = 0; pixel < pixelCount_; ++pixel) remaining_[pixel] = pixel;
    ListPixelsByColour();
    remainingColours_.reserve(colours.ColourCount());
    insideColours_.reserve(colours.ColourCount());
    selectedPixels_.reserve(pixelCount_);
    RebuildRemainingColours();
    ComputeRadiusAndThreshold();
  }

  // Runs the search; the clusters found are in centres(), the labels in labels().
  void Run(const ClusterProgress& progress) {
    ExtractionRandom random;
    int32_t trials = kInitialTrials;
    int32_t rejections = 0;
    while (static_cast<int32_t>(centres_.size()) < kMaxClusters) {
      const auto remainingCount = static_cast<int64_t>(remaining_.size());
      if (progress && progress(pixelCount_ - remainingCount, pixelCount_)) return;
      if (rejections > 0) trials = 1;
      // Every pixel taken: no window can be placed, nor a cluster found.
      if (remaining_.empty()) return;
      if (TryCluster(trials, random)) continue;
      if (++rejections == kMaxRejections) return;
    }
  }

  float radius() const { return radius_; }
  int32_t sizeThreshold() const { return sizeThreshold_; }
  std::vector<uint8_t>& labels() { return labels_; }
  std::vector<LabCentre>& centres() { return centres_; }

 private:
  void ComputeRadiusAndThreshold() {
    const auto pixelCount = static_cast<double>(pixelCount_);
    std::array<double, 3> mean = {0.0, 0.0, 0.0};
    for (int32_t colour = 0; colour < colours_.ColourCount(); ++colour) {
      const LabFeature& feature = colours_.features[colour];
      const double count = colours_.pixelCounts[colour];
      mean[0] += count * feature.l;
      mean[1] += count * feature.a;
      mean[2] += count * feature.b;
    }
    for (double& component : mean) component /= pixelCount;
    // Only the trace of the covariance matrix is needed: the sum of the variances.
    double trace = 0.0;
    for (int32_t colour = 0; colour < colours_.ColourCount(); ++colour) {
      const LabFeature& feature = colours_.features[colour];
      const double dl = feature.l - mean[0];
      const double da = feature.a - mean[1];
      const double db = feature.b - mean[2];
      trace += colours_.pixelCounts[colour] * (dl * dl + da * da + db * db);
    }
    trace = pixelCount_ > 1 ? trace / (pixelCount - 1.0) : 0.0;
    radius_ = static_cast<float>(std::sqrt(trace / 100.0) * mode_.radiusFactor);
    const double threshold = std::max<double>(mode_.minimumSize, std::sqrt(pixelCount) / mode_.sizeDivisor);
    // On a small image the fixed minimum would exceed the share of every
    // colour: a cluster needs at most half the average share of the most
    // colours the mode gives (400 pixels of a 1800-pixel image would refuse
    // four equal colours).
    const double share = pixelCount / (2.0 * mode_.mostColours);
    sizeThreshold_ = static_cast<int32_t>(std::max(1.0, std::min(threshold, share)));
  }

  static size_t PaddedSize(const DistinctColours& colours) {
    return static_cast<size_t>(colours.pixelCount) + 2 * (static_cast<size_t>(colours.width) + 1);
  }

  // The pixels of each distinct colour in image order, colour after colour, so
  // that selecting the pixels of a few colours does not scan the image.
  void ListPixelsByColour() {
    const int32_t colourCount = colours_.ColourCount();
    firstPixelOfColour_.assign(static_cast<size_t>(colourCount) + 1, 0);
    for (int32_t colour = 0; colour < colourCount; ++colour) {
      firstPixelOfColour_[colour + 1] = firstPixelOfColour_[colour] + colours_.pixelCounts[colour];
    }
    pixelsByColour_.resize(pixelCount_);
    std::vector<int32_t> next(firstPixelOfColour_.begin(), firstPixelOfColour_.end() - 1);
    for (int32_t pixel = 0; pixel < pixelCount_; ++pixel)
      pixelsByColour_[next[colours_.colourOfPixel[pixel]]++] = pixel;
  }

  void RebuildRemainingColours() {
    remainingColours_.clear();
    for (int32_t colour = 0; colour < colours_.ColourCount(); ++colour) {
      if (remainingCounts_[colour] == 0) continue;
      const LabFeature& feature = colours_.features[colour];
      remainingColours_.push_back(
          RemainingColour{static_cast<float>(feature.l), static_cast<float>(feature.a),
                          static_cast<float>(feature.b), remainingCounts_[colour], colour});
    }
  }

  // The remaining pixels of the colours inside the box and sphere of R1 around centre.
  int64_t WindowWeight(const LabCentre& centre) const {
    const float r = radius_;
    int64_t weight = 0;
    for (const RemainingColour& colour : remainingColours_) {
      const float dl = std::fabs(colour.l - centre.l);
      const float da = std::fabs(colour.a - centre.a);
      const float db = std::fabs(colour.b - centre.b);
      if (dl < r && da < r && db < r && dl * dl + da * da + db * db < r * r) weight += colour.count;
    }
    return weight;
  }

  bool InsideShiftSphere(const RemainingColour& colour, const LabCentre& centre) const {
    const float r = radius_;
    const float dl = std::fabs(colour.l - centre.l);
    if (!(dl < r)) return false;
    const float da = std::fabs(colour.a - centre.a);
    if (!(dl + da < kSqrt2 * r)) return false;
    const float db = std::fabs(colour.b - centre.b);
    if (!(dl + da + db < kSqrt3 * r)) return false;
    return dl * dl + da * da + db * db < r * r;
  }

  // The start window with the largest weight among trials random ones; false
  // when none has any weight.
  bool ChooseStartWindow(int32_t trials, ExtractionRandom& random, LabCentre* start) const {
    const auto count = static_cast<int64_t>(remaining_.size());
    int64_t bestWeight = 0;
    for (int32_t trial = 0; trial < trials; ++trial) {
      const int64_t index = std::min(random.Next() * count / ExtractionRandom::kMaxValue, count - 1);
      const int32_t pixel = remaining_[index];
      const LabFeature& first = colours_.FeatureOfPixel(pixel);
      int32_t sums[3] = {first.l, first.a, first.b};
      int32_t collected = 1;
      for (const int32_t offset : offsets_) {
        const int32_t neighbour = pixel + offset;
        if (neighbour < 0 || neighbour >= pixelCount_) continue;
        if (labels_[neighbour] != kUnassignedLabel) break;
        const LabFeature& feature = colours_.FeatureOfPixel(neighbour);
        sums[0] += feature.l;
        sums[1] += feature.a;
        sums[2] += feature.b;
        ++collected;
      }
      const auto divisor = static_cast<float>(collected);
      const LabCentre mean{static_cast<float>(sums[0]) / divisor, static_cast<float>(sums[1]) / divisor,
                           static_cast<float>(sums[2]) / divisor};
      LabCentre candidate = mean;
      int64_t weight = WindowWeight(candidate);
      if (weight == 0) {
        // Fine detail (a checkerboard, noise) averages the window to a colour
        // far from all of them; the start pixel's own colour stands in.
        candidate =
            LabCentre{static_cast<float>(first.l), static_cast<float>(first.a), static_cast<float>(first.b)};
        weight = WindowWeight(candidate);
      }
      if (weight > bestWeight) {
        bestWeight = weight;
        *start = candidate;
      }
    }
    return bestWeight > 0;
  }

  // Follows the mean shift from start. On convergence lists the colours of the
  // last step's sphere in insideColours_ and gives the last mean; false without
  // convergence within kMaxShiftSteps.
  bool ShiftToMode(LabCentre start, LabCentre* mode) {
    LabCentre current = start;
    for (int32_t step = 0; step < kMaxShiftSteps; ++step) {
      double sums[3] = {0.0, 0.0, 0.0};
      int64_t weight = 0;
      for (const RemainingColour& colour : remainingColours_) {
        if (!InsideShiftSphere(colour, current)) continue;
        sums[0] += static_cast<double>(colour.count) * colour.l;
        sums[1] += static_cast<double>(colour.count) * colour.a;
        sums[2] += static_cast<double>(colour.count) * colour.b;
        weight += colour.count;
      }
      // An empty sphere has no mean: the window found nothing to follow.
      if (weight == 0) return false;
      const auto total = static_cast<double>(weight);
      const LabCentre next{static_cast<float>(sums[0] / total), static_cast<float>(sums[1] / total),
                           static_cast<float>(sums[2] / total)};
      const float dl = next.l - current.l;
      const float da = next.a - current.a;
      const float db = next.b - current.b;
      if (dl * dl + da * da + db * db < kConvergedSquaredShift) {
        insideColours_.clear();
        for (const RemainingColour& colour : remainingColours_) {
          if (InsideShiftSphere(colour, current)) insideColours_.push_back(colour.colour);
        }
        *mode = next;
        return true;
      }
      current = next;
    }
    return false;
  }

  // Selects the remaining pixels of insideColours_ (marked 1), then grows the
  // selection by one layer (marked 2): an unselected remaining pixel joins when
  // more of its 8-neighbours than the growth value were selected before the
  // growth. Only neighbours of selected pixels can join, so the growth counts
  // the selected neighbours from the selected pixels' side and then visits
  // each counted pixel once, clearing its count. Lists all of them in
  // selectedPixels_.
  void SelectAndGrow() {
    selectedPixels_.clear();
    for (const int32_t colour : insideColours_) {
      for (int32_t i = firstPixelOfColour_[colour]; i < firstPixelOfColour_[colour + 1]; ++i) {
        const int32_t pixel = pixelsByColour_[i];
        if (labels_[pixel] != kUnassignedLabel) continue;
        selected_[pixel] = 1;
        selectedPixels_.push_back(pixel);
      }
    }
    const size_t selectedBeforeGrowth = selectedPixels_.size();
    for (size_t i = 0; i < selectedBeforeGrowth; ++i) {
      for (const int32_t offset : offsets_) ++neighbourCounts_[selectedPixels_[i] + offset];
    }
    for (size_t i = 0; i < selectedBeforeGrowth; ++i) {
      const int32_t pixel = selectedPixels_[i];
      for (const int32_t offset : offsets_) {
        const int32_t neighbour = pixel + offset;
        uint8_t& count = neighbourCounts_[neighbour];
        if (count == 0) continue;
        const bool joins = count > mode_.growthNeighbours && neighbour >= 0 && neighbour < pixelCount_ &&
                           selected_[neighbour] == 0 && labels_[neighbour] == kUnassignedLabel &&
                           !OwnsACluster(neighbour);
        count = 0;
        if (joins) {
          selected_[neighbour] = 2;
          selectedPixels_.push_back(neighbour);  // within the capacity reserved for every pixel
        }
      }
    }
  }

  // Whether a pixel's colour has enough pixels for a cluster of its own. The
  // growth takes the blends along a cluster's edge, not a colour of the image
  // that merely borders it: a checkerboard, a stripe two pixels wide.
  bool OwnsACluster(int32_t pixel) const {
    return colours_.pixelCounts[colours_.colourOfPixel[pixel]] >= sizeThreshold_;
  }

  bool TryCluster(int32_t trials, ExtractionRandom& random) {
    LabCentre start;
    if (!ChooseStartWindow(trials, random, &start)) return false;
    LabCentre mode;
    if (!ShiftToMode(start, &mode)) return false;
    SelectAndGrow();
    for (const int32_t pixel : selectedPixels_) selected_[pixel] = 0;
    if (static_cast<int64_t>(selectedPixels_.size()) < sizeThreshold_) return false;
    // Accept: the selected pixels leave the search, the rest stay in image order.
    const auto cluster = static_cast<uint8_t>(centres_.size());
    for (const int32_t pixel : selectedPixels_) {
      labels_[pixel] = cluster;
      --remainingCounts_[colours_.colourOfPixel[pixel]];
    }
    std::erase_if(remaining_, [this](int32_t pixel) { return labels_[pixel] != kUnassignedLabel; });
    RebuildRemainingColours();
    centres_.push_back(mode);
    return true;
  }

  const DistinctColours& colours_;
  const ModeParameters& mode_;
  const int32_t pixelCount_;
  const std::array<int32_t, 8> offsets_;
  float radius_ = 0.0f;
  int32_t sizeThreshold_ = 0;

  std::vector<uint8_t> labels_;
  std::vector<int32_t> remaining_;  // unassigned pixels, in image order
  std::vector<int32_t> remainingCounts_;
  std::vector<RemainingColour> remainingColours_;
  std::vector<int32_t> firstPixelOfColour_;  // into pixelsByColour_, by distinct colour
  std::vector<int32_t> pixelsByColour_;
  std::vector<int32_t> insideColours_;   // of the converged sphere
  std::vector<int32_t> selectedPixels_;  // of the current attempt
  std::vector<uint8_t> selectedPadded_;
  std::vector<uint8_t> neighbourCountsPadded_;
  uint8_t* selected_;         // by pixel: 1 selected, 2 joined by growth, else 0
  uint8_t* neighbourCounts_;  // by pixel: selected 8-neighbours, 0 outside the growth
  std::vector<LabCentre> centres_;
};

// The members whose colours a cluster stands for: its pixels within R1 of its
// centre. Every pixel has joined its nearest centre, however far, so a
// cluster's pixels also hold colours that no cluster of their own took (a
// dropped cluster, a cancelled search, edge blends). A cluster without a pixel
// that near keeps all its pixels.
void MarkCoreMembers(const DistinctColours& colours, float radius, Segmentation& segmentation) {
  const std::vector<LabCentre>& centres = segmentation.centres;
  std::vector<uint8_t>& members = segmentation.memberLabels;
  members = segmentation.labels;
  std::vector<bool> near(colours.ColourCount());
  for (int32_t colour = 0; colour < colours.ColourCount(); ++colour) {
    const LabFeature& feature = colours.features[colour];
    float nearest = std::numeric_limits<float>::infinity();
    for (const LabCentre& centre : centres) {
      const float dl = static_cast<float>(feature.l) - centre.l;
      const float da = static_cast<float>(feature.a) - centre.a;
      const float db = static_cast<float>(feature.b) - centre.b;
      nearest = std::min(nearest, dl * dl + da * da + db * db);
    }
    near[colour] = nearest < radius * radius;
  }
  std::vector<bool> hasCore(centres.size(), false);
  for (int32_t pixel = 0; pixel < colours.pixelCount; ++pixel) {
    if (members[pixel] < centres.size() && near[colours.colourOfPixel[pixel]]) hasCore[members[pixel]] = true;
  }
  for (int32_t pixel = 0; pixel < colours.pixelCount; ++pixel) {
    const uint8_t label = members[pixel];
    if (label < centres.size() && hasCore[label] && !near[colours.colourOfPixel[pixel]]) {
      members[pixel] = kUnassignedLabel;
    }
  }
}

ErrorCode SegmentOrThrow(const LinearisedPlanes& planes, const ModeParameters& mode,
                         const ClusterProgress& progress, Segmentation* segmentation) {
  DistinctColours colours;
  if (const ErrorCode error = FindDistinctColours(planes, &colours); error != kNoError) return error;
  MeanShiftSearch search(colours, mode);
  search.Run(progress);
  const int32_t smallClusterSize = mode.smallClusterSize > 0
                                       ? std::min(mode.smallClusterSize, search.sizeThreshold())
                                       : search.sizeThreshold();
  const CleanupParameters cleanup{search.radius(), smallClusterSize, false};
  segmentation->radius = search.radius();
  segmentation->labels = std::move(search.labels());
  segmentation->centres = std::move(search.centres());
  if (const ErrorCode error = CleanUpClusters(colours, cleanup, &segmentation->labels, &segmentation->centres,
                                              &segmentation->colours);
      error != kNoError) {
    return error;
  }
  MarkCoreMembers(colours, search.radius(), *segmentation);
  if (!mode.mergeSmallRegions || segmentation->centres.empty()) return kNoError;
  return MergeSmallRegions(colours, search.radius(), segmentation->centres, &segmentation->labels);
}

}  // namespace

const ModeParameters& ParametersOfMode(int32_t mode) {
  return kModes[std::clamp(mode, 0, kModeCount - 1)];
}

int32_t ModeForColourCount(int32_t wantedCount) {
  if (wantedCount <= 8) return 2;
  if (wantedCount <= 30) return 1;
  return 0;
}

ErrorCode SegmentColours(const LinearisedPlanes& planes, int32_t mode, const ClusterProgress& progress,
                         Segmentation* segmentation) {
  *segmentation = Segmentation{};
  if (mode < 0 || mode >= kModeCount) return kBadParameterError;
  const int64_t pixelCount = static_cast<int64_t>(planes.width) * planes.height;
  if (planes.width < 0 || planes.height < 0 || pixelCount > INT32_MAX) return kBadParameterError;
  for (const std::vector<uint8_t>* plane : {&planes.red, &planes.green, &planes.blue}) {
    if (static_cast<int64_t>(plane->size()) != pixelCount) return kBadParameterError;
  }
  try {
    const ErrorCode error = SegmentOrThrow(planes, kModes[mode], progress, segmentation);
    if (error != kNoError) *segmentation = Segmentation{};
    return error;
  } catch (const std::bad_alloc&) {
    *segmentation = Segmentation{};
    return kOutOfMemoryError;
  } catch (...) {
    // Only the progress callback could throw anything else.
    *segmentation = Segmentation{};
    return kUnexpectedFailureError;
  }
}

}  // namespace contorneum
