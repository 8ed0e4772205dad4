// Colour clustering of a raw pixel buffer: planes, segmentation, final colours.
#include "colours/colour_clustering.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>
#include <new>

#include "colours/colour_conversion.h"

namespace contorneum {
namespace {

constexpr int32_t kMinClusterColours = 2;

// Zero and negative counts become the minimum of 2 here, whereas ExtractionColourCount turns them
// into the maximum.
int32_t ClampClusterCount(int32_t wantedCount) {
  return std::clamp(wantedCount, kMinClusterColours, kMaxExtractedColours);
}

// Bytes are read as blue, green, red and an ignored fourth. The planes are packed without row
// padding: pixel (x, row) lands at row * width + x, whatever bytesPerRow is.
void FillFrom32Bit(const uint8_t* bytes, int32_t bytesPerRow, LinearisedPlanes& planes) {
  const std::array<uint8_t, 256> table = BuildLinearisationTable8();
  size_t out = 0;
  for (int32_t row = 0; row < planes.height; ++row) {
    const uint8_t* pixel = bytes + static_cast<size_t>(row) * bytesPerRow;
    for (int32_t x = 0; x < planes.width; ++x, pixel += 4, ++out) {
      planes.blue[out] = table[pixel[0]];
      planes.green[out] = table[pixel[1]];
      planes.red[out] = table[pixel[2]];
    }
  }
}

void FillFrom16Bit(const uint8_t* bytes, int32_t bytesPerRow, LinearisedPlanes& planes) {
  const std::array<uint8_t, 32> table = BuildLinearisationTable5();
  size_t out = 0;
  for (int32_t row = 0; row < planes.height; ++row) {
    const uint8_t* pixel = bytes + static_cast<size_t>(row) * bytesPerRow;
    for (int32_t x = 0; x < planes.width; ++x, pixel += 2, ++out) {
      // The word is assembled low byte first, so neither host byte order nor alignment matters.
      // Bytes 0x1F, 0x7C give 0x7C1F: red 31, green 0, blue 31; the top bit is ignored.
      const uint32_t word = pixel[0] | (static_cast<uint32_t>(pixel[1]) << 8);
      planes.red[out] = table[(word >> 10) & 31];
      planes.green[out] = table[(word >> 5) & 31];
      planes.blue[out] = table[word & 31];
    }
  }
}

}  // namespace

// The unsigned cast turns a negative count into a huge one, so 0, negative and too large counts
// all give the maximum; 1 is raised to 2.
int32_t ExtractionColourCount(int32_t wantedCount) {
  const auto count = static_cast<uint32_t>(wantedCount);
  if (count == 0 || count > static_cast<uint32_t>(kMaxExtractedColours)) return kMaxExtractedColours;
  return std::max(static_cast<int32_t>(count), kMinClusterColours);
}

ErrorCode FillLinearisedPlanes(const void* pixels, int32_t bytesPerRow, int32_t width, int32_t height,
                               int32_t depth, LinearisedPlanes* planes) {
  *planes = LinearisedPlanes{};
  if (depth != 32 && depth != 16) return kVectorizeError;
  if (width < 0 || height < 0) return kVectorizeError;
  const int64_t bytesPerPixel = depth / 8;
  const int64_t pixelCount = static_cast<int64_t>(width) * height;
  // bytesPerPixel is 64-bit, so the row size cannot overflow for a large width. An image without
  // pixels passes even with a null pointer and yields empty planes with kNoError.
  if (pixelCount > 0 && (pixels == nullptr || bytesPerRow < width * bytesPerPixel)) return kVectorizeError;
  // Pixels are indexed with 32 bits; the planes alone would need over 6 GB.
  if (pixelCount > INT32_MAX) return kOutOfMemoryError;
  // Any of the three resizes can fail, so the handler resets the whole struct rather than leave
  // planes of unequal length beside a set width and height.
  try {
    planes->width = width;
    planes->height = height;
    planes->red.resize(pixelCount);
    planes->green.resize(pixelCount);
    planes->blue.resize(pixelCount);
  } catch (const std::bad_alloc&) {
    *planes = LinearisedPlanes{};
    return kOutOfMemoryError;
  }
  const auto* bytes = static_cast<const uint8_t*>(pixels);
  if (depth == 32) {
    FillFrom32Bit(bytes, bytesPerRow, *planes);
  } else {
    FillFrom16Bit(bytes, bytesPerRow, *planes);
  }
  return kNoError;
}

// Averages the original pixels of each cluster, not the linearised planes, at 16 bits per channel.
// The geometry is not checked here: it must already have passed FillLinearisedPlanes. Allocation
// failures propagate to the caller.
std::vector<Rgb16> MemberColours(const void* pixels, int32_t bytesPerRow, int32_t width, int32_t height,
                                 int32_t depth, const Segmentation& segmentation, int32_t wantedCount) {
  const auto clusterCount = static_cast<size_t>(segmentation.ClusterCount());
  std::vector<std::array<uint64_t, 3>> sums(clusterCount, {0, 0, 0});
  std::vector<uint64_t> counts(clusterCount, 0);
  const auto* bytes = static_cast<const uint8_t*>(pixels);
  const std::vector<uint8_t>& labels = segmentation.memberLabels;
  size_t index = 0;
  for (int32_t row = 0; row < height; ++row) {
    const uint8_t* pixel = bytes + static_cast<size_t>(row) * bytesPerRow;
    for (int32_t x = 0; x < width; ++x, ++index) {
      // A pixel without a label entry is given clusterCount, so the next test skips it just like
      // an unassigned one.
      const size_t label = index < labels.size() ? labels[index] : clusterCount;
      if (label >= clusterCount) continue;
      std::array<uint32_t, 3> channels;  // red, green, blue in 16 bits
      if (depth == 32) {
        const uint8_t* bgr = pixel + static_cast<size_t>(x) * 4;
        // Multiplying by 257 maps 0..255 exactly onto 0..65535, as 255 * 257 = 65535.
        channels = {bgr[2] * 257u, bgr[1] * 257u, bgr[0] * 257u};
      } else {
        const uint8_t* word = pixel + static_cast<size_t>(x) * 2;
        const uint32_t value = word[0] | (static_cast<uint32_t>(word[1]) << 8);
        // Adding 15 before dividing by 31 rounds to nearest: 31 gives 65535, and 16 gives 1048575
        // / 31 = 33825.
        auto widen = [](uint32_t five) { return (five * 65535u + 15u) / 31u; };
        channels = {widen((value >> 10) & 31), widen((value >> 5) & 31), widen(value & 31)};
      }
      for (size_t c = 0; c < 3; ++c) sums[label][c] += channels[c];
      ++counts[label];
    }
  }
  // Clusters past the wanted count are left out of the result, not merged; the first ones in
  // segmentation order remain.
  const auto count = std::min<size_t>(clusterCount, ClampClusterCount(wantedCount));
  std::vector<Rgb16> colours;
  colours.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    if (counts[i] == 0) {
      // No member pixels: only the centre is left to give a colour.
      const Rgb8& centre = segmentation.colours[i];
      colours.push_back(Rgb16{Rgb8ChannelToOutput16(centre.red), Rgb8ChannelToOutput16(centre.green),
                              Rgb8ChannelToOutput16(centre.blue)});
      continue;
    }
    // Half the count is added to round the mean: a sum of 5 over 2 pixels gives (5 + 1) / 2 = 3.
    // The empty-cluster branch above keeps the divisor from being zero.
    auto mean = [&](size_t c) { return static_cast<uint16_t>((sums[i][c] + counts[i] / 2) / counts[i]); };
    colours.push_back(Rgb16{mean(0), mean(1), mean(2)});
  }
  return colours;
}

// Segments the linearised planes, then goes back to the raw pixels for the final colours. Clearing
// the output first means every error return leaves it empty.
ErrorCode ClusterPixelColours(const void* pixels, int32_t bytesPerRow, int32_t width, int32_t height,
                              int32_t depth, int32_t wantedCount, const ClusterProgress& progress,
                              std::vector<Rgb16>* colours) {
  colours->clear();
  const int32_t count = ClampClusterCount(wantedCount);
  Segmentation segmentation;
  {
    // The planes live only in this block, so their memory is released before MemberColours
    // allocates its own arrays.
    LinearisedPlanes planes;
    if (const ErrorCode error = FillLinearisedPlanes(pixels, bytesPerRow, width, height, depth, &planes);
        error != kNoError) {
      return error;
    }
    if (const ErrorCode error = SegmentColours(planes, ModeForColourCount(count), progress, &segmentation);
        error != kNoError) {
      return error;
    }
  }
  if (segmentation.ClusterCount() < kMinClusterColours) return kTooFewColorsError;
  try {
    *colours = MemberColours(pixels, bytesPerRow, width, height, depth, segmentation, count);
  } catch (const std::bad_alloc&) {
    colours->clear();
    return kOutOfMemoryError;
  }
  return kNoError;
}

}  // namespace contorneum
