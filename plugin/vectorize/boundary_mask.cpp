/*
 * Builds a 1-bit image of the horizontal edges between pixel values and counts the bits of such an
 * image. Row 0 is filled outright; each later row is compared with the one above it, by whole
 * bytes for 1-bit images and pixel by pixel for other depths. Both ways put the leftmost pixel in
 * the highest bit and leave the padding bits 0.
 */
#include "vectorize/boundary_mask.h"

#include <cstring>

#include "contorneum/raster_suites.h"
#include "vectorize/work_pixels.h"

namespace contorneum {
namespace {

// The bits of the last byte of a row that lie inside the width.
uint8_t LastByteMask(int32_t width) {
  // For width 10, used is 2 and 0xFF00 >> 2 is 0x3FC0, whose low byte 0xC0 keeps the two leftmost
  // pixels. A full last byte needs its own case, since a shift by 0 would give 0x00.
  const int32_t used = width & 7;
  return used == 0 ? uint8_t{0xFF} : static_cast<uint8_t>(0xFF00u >> used);
}

// Reads row y - 1 as well, so y must be at least 1.
template <typename Pixels>
void MarkRowEdges(const Pixels& pixels, int32_t y, uint8_t* row) {
  const int32_t width = pixels.Width();
  for (int32_t x0 = 0; x0 < width; x0 += 8) {
    const int32_t end = x0 + 8 < width ? x0 + 8 : width;
    uint32_t bits = 0;
    for (int32_t x = x0; x < end; ++x) {
      bits = (bits << 1) | (pixels(x, y) != pixels(x, y - 1) ? 1u : 0u);
    }
    // A short last group is moved up to the high end of its byte: at width 10 the second byte
    // holds 2 bits and shifts by 6. Full groups shift by 0.
    row[x0 >> 3] = static_cast<uint8_t>(bits << (8 - (end - x0)));
  }
}

}  // namespace

ErrorCode BuildBoundaryMask(const OffscreenImage& work, OffscreenImage* mask) {
  mask->Release();
  if (!work.HasPixels()) return kVectorizeError;
  const int32_t width = work.Width();
  const int32_t height = work.Height();
  if (ErrorCode error = mask->Create(PixelRect{0, 0, width, height}, kRasterColorSpaceGrey, 1, 0))
    return error;
  mask->Clear();
  const int32_t rowBytes = (width + 7) / 8;
  const uint8_t lastByte = LastByteMask(width);
  std::memset(mask->Row(0), 0xFF, static_cast<size_t>(rowBytes));
  mask->Row(0)[rowBytes - 1] = lastByte;

  if (work.Depth() == 1) {
    // One XOR per byte: a bit differs from the one above exactly where the XOR
    // is set. The work image's padding bits are masked off the last byte.
    for (int32_t y = 1; y < height; ++y) {
      const uint8_t* above = work.Row(y - 1);
      const uint8_t* here = work.Row(y);
      uint8_t* out = mask->Row(y);
      for (int32_t i = 0; i < rowBytes; ++i) out[i] = static_cast<uint8_t>(above[i] ^ here[i]);
      out[rowBytes - 1] &= lastByte;
    }
    return kNoError;
  }
  const ErrorCode error = WithWorkPixels(work, [&](const auto& pixels) {
    for (int32_t y = 1; y < height; ++y) MarkRowEdges(pixels, y, mask->Row(y));
    return kNoError;
  });
  // The mask already exists at this point, so it is released to keep the promise of an empty mask
  // on failure.
  if (error != kNoError) mask->Release();
  return error;
}

int64_t CountSetBits(const OffscreenImage& mask) {
  if (!mask.HasPixels()) return 0;
  const uint8_t* bitCount = GetBitTables().bitCount;
  const int32_t width = mask.Width();
  const int32_t wholeBytes = width / 8;
  const int32_t partialBits = width % 8;
  int64_t count = 0;
  for (int32_t y = 0; y < mask.Height(); ++y) {
    const uint8_t* row = mask.Row(y);
    for (int32_t i = 0; i < wholeBytes; ++i) count += bitCount[row[i]];
    // At width 10 this tests bits 7 and 6 of byte 1. When the width is a multiple of 8 the loop
    // does not run, so no byte beyond the pixels is read.
    for (int32_t bit = 0; bit < partialBits; ++bit) count += (row[wholeBytes] >> (7 - bit)) & 1;
  }
  return count;
}

}  // namespace contorneum
