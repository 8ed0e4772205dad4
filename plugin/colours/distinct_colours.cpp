// Distinct colours through a two-level table: 262144 buckets keyed by the top
// 18 bits of the 24-bit colour key (R*1024 + G*4 + B/64), each bucket opening a
// block of 64 counters keyed by B mod 64 when its first pixel arrives. Walking
// the buckets and blocks in order lists the colours by increasing key with no
// sort, and the table stays small for images with few colours.
#include "colours/distinct_colours.h"

#include <algorithm>
#include <new>

namespace contorneum {
namespace {

// The 2^24 RGB colours in 2^18 buckets of 64 neighbouring keys: a block of
// counters is allocated only for a bucket an image uses, so that counting
// needs neither a hash nor 64 MB for every colour.
constexpr int32_t kBucketCount = 1 << 18;
constexpr int32_t kBlockSize = 64;
constexpr int32_t kNoBlock = -1;  // a bucket no pixel falls in

uint32_t ColourKey(uint8_t red, uint8_t green, uint8_t blue) {
  return (static_cast<uint32_t>(red) << 16) | (static_cast<uint32_t>(green) << 8) | blue;
}

ErrorCode FindDistinctColoursOrThrow(const LinearisedPlanes& planes, DistinctColours* colours) {
  const int32_t pixelCount = planes.PixelCount();
  const uint8_t* red = planes.red.data();
  const uint8_t* green = planes.green.data();
  const uint8_t* blue = planes.blue.data();

  // Pass 1: open a block for every bucket in use, numbered in bucket order,
  // so that the blocks are allocated once at their final size.
  std::vector<int32_t> blockOfBucket(kBucketCount, kNoBlock);
  for (int32_t pixel = 0; pixel < pixelCount; ++pixel) {
    blockOfBucket[ColourKey(red[pixel], green[pixel], blue[pixel]) / kBlockSize] = 0;
  }
  int32_t blockCount = 0;
  for (int32_t& block : blockOfBucket) {
    if (block != kNoBlock) block = blockCount++;
  }
  std::vector<int32_t> slots(static_cast<size_t>(blockCount) * kBlockSize, 0);
  for (int32_t pixel = 0; pixel < pixelCount; ++pixel) {
    const uint32_t key = ColourKey(red[pixel], green[pixel], blue[pixel]);
    ++slots[blockOfBucket[key / kBlockSize] * kBlockSize + key % kBlockSize];
  }

  // Pass 2: list the colours in key order; each used slot then holds its index.
  colours->width = planes.width;
  colours->pixelCount = pixelCount;
  const auto colourCount =
      static_cast<size_t>(std::count_if(slots.begin(), slots.end(), [](int32_t n) { return n > 0; }));
  colours->keys.reserve(colourCount);
  colours->pixelCounts.reserve(colourCount);
  for (int32_t bucket = 0; bucket < kBucketCount; ++bucket) {
    const int32_t block = blockOfBucket[bucket];
    if (block == kNoBlock) continue;
    for (int32_t sub = 0; sub < kBlockSize; ++sub) {
      int32_t& slot = slots[block * kBlockSize + sub];
      if (slot == 0) continue;
      colours->keys.push_back(static_cast<uint32_t>(bucket * kBlockSize + sub));
      colours->pixelCounts.push_back(slot);
      slot = colours->ColourCount() - 1;
    }
  }

  // Pass 3: map every pixel to its colour.
  colours->colourOfPixel.resize(pixelCount);
  for (int32_t pixel = 0; pixel < pixelCount; ++pixel) {
    const uint32_t key = ColourKey(red[pixel], green[pixel], blue[pixel]);
    colours->colourOfPixel[pixel] = slots[blockOfBucket[key / kBlockSize] * kBlockSize + key % kBlockSize];
  }

  const LabFeatureConverter converter;
  colours->features.reserve(colours->keys.size());
  for (const uint32_t key : colours->keys) {
    colours->features.push_back(converter.Convert(static_cast<uint8_t>(key >> 16),
                                                  static_cast<uint8_t>(key >> 8), static_cast<uint8_t>(key)));
  }
  return kNoError;
}

}  // namespace

ErrorCode FindDistinctColours(const LinearisedPlanes& planes, DistinctColours* colours) {
  *colours = DistinctColours{};
  try {
    return FindDistinctColoursOrThrow(planes, colours);
  } catch (const std::bad_alloc&) {
    *colours = DistinctColours{};
    return kOutOfMemoryError;
  }
}

}  // namespace contorneum
