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
// Within 5% of full scale of either end (65535 * 0.05 = 3276.75) a colour is
// taken as pure black or pure white.
constexpr uint16_t kNearBlackLimit = 3277;
constexpr uint16_t kNearWhiteLimit = 62257;
constexpr uint16_t kFullChannel16 = 65535;

int32_t ClampClusterCount(int32_t wantedCount) {
  return std::clamp(wantedCount, kMinClusterColours, kMaxExtractedColours);
}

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
      const uint32_t word = pixel[0] | (static_cast<uint32_t>(pixel[1]) << 8);
      planes.red[out] = table[(word >> 10) & 31];
      planes.green[out] = table[(word >> 5) & 31];
      planes.blue[out] = table[word & 31];
    }
  }
}

}  // namespace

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
  if (pixelCount > 0 && (pixels == nullptr || bytesPerRow < width * bytesPerPixel)) return kVectorizeError;
  // Pixels are indexed with 32 bits; the planes alone would need over 6 GB.
  if (pixelCount > INT32_MAX) return kOutOfMemoryError;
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

std::vector<Rgb16> FinalColours(const std::vector<Rgb8>& clusterColours, int32_t wantedCount) {
  const auto count = std::min<size_t>(clusterColours.size(), ClampClusterCount(wantedCount));
  std::vector<Rgb16> colours;
  colours.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    Rgb16 colour{Rgb8ChannelToOutput16(clusterColours[i].red), Rgb8ChannelToOutput16(clusterColours[i].green),
                 Rgb8ChannelToOutput16(clusterColours[i].blue)};
    if (colour.red <= kNearBlackLimit && colour.green <= kNearBlackLimit && colour.blue <= kNearBlackLimit) {
      colour = Rgb16{0, 0, 0};
    } else if (colour.red > kNearWhiteLimit && colour.green > kNearWhiteLimit &&
               colour.blue > kNearWhiteLimit) {
      colour = Rgb16{kFullChannel16, kFullChannel16, kFullChannel16};
    }
    colours.push_back(colour);
  }
  return colours;
}

ErrorCode ClusterPixelColours(const void* pixels, int32_t bytesPerRow, int32_t width, int32_t height,
                              int32_t depth, int32_t wantedCount, const ClusterProgress& progress,
                              std::vector<Rgb16>* colours) {
  colours->clear();
  const int32_t count = ClampClusterCount(wantedCount);
  Segmentation segmentation;
  {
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
    *colours = FinalColours(segmentation.colours, count);
  } catch (const std::bad_alloc&) {
    colours->clear();
    return kOutOfMemoryError;
  }
  return kNoError;
}

}  // namespace contorneum
