// Small pixel buffers for the colour tests, with rows padded by junk bytes so
// that a reader that ignores the row stride picks up wrong colours.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "colours/colour_clustering.h"

namespace contorneum::test {

// Builds small images in memory and runs the clustering on them. A test passes a function from x
// and row to a colour; MakeImage32 or MakeImage16 packs the results into a PixelBuffer, and
// Cluster hands that buffer's layout to ClusterPixelColours and returns the error and the colours
// together. The channels here are display values, not linearised ones, and their range depends on
// the depth.
struct DisplayRgb {
  uint8_t red;
  uint8_t green;
  uint8_t blue;
};

// Bytes blue, green, red, ignored; or 5-5-5 little-endian words.
struct PixelBuffer {
  int32_t width = 0;
  int32_t height = 0;
  int32_t depth = 32;
  int32_t bytesPerRow = 0;
  std::vector<uint8_t> bytes;
};

// Added to each row's length: three pixels take 12 + 6 = 18 bytes at depth 32 and 6 + 6 = 12 at
// depth 16.
inline constexpr int32_t kRowPaddingBytes = 6;
inline constexpr uint8_t kJunkByte = 0xA5;

inline PixelBuffer MakeImage32(int32_t width, int32_t height,
                               const std::function<DisplayRgb(int32_t, int32_t)>& colourAt) {
  PixelBuffer image{width, height, 32, width * 4 + kRowPaddingBytes, {}};
  // Widened before multiplying, so the size is not computed in 32-bit int.
  image.bytes.assign(static_cast<size_t>(image.bytesPerRow) * height, kJunkByte);
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      const DisplayRgb colour = colourAt(x, y);
      uint8_t* pixel = image.bytes.data() + static_cast<size_t>(y) * image.bytesPerRow + x * 4;
      pixel[0] = colour.blue;
      pixel[1] = colour.green;
      pixel[2] = colour.red;
      // The fourth byte is junk as well, so a reader that takes it for a channel gets wrong
      // colours.
      pixel[3] = kJunkByte;
    }
  }
  return image;
}

// colourAt gives 5-bit channels (0 to 31).
inline PixelBuffer MakeImage16(int32_t width, int32_t height,
                               const std::function<DisplayRgb(int32_t, int32_t)>& colourAt) {
  PixelBuffer image{width, height, 16, width * 2 + kRowPaddingBytes, {}};
  image.bytes.assign(static_cast<size_t>(image.bytesPerRow) * height, kJunkByte);
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      // Channels are not masked, so a value above 31 would spill into its neighbour. Red 31, green
      // 0, blue 1 give 0xFC01 with the top bit set, stored as 01 then FC.
      const DisplayRgb colour = colourAt(x, y);
      const uint32_t word =
          0x8000u | (uint32_t{colour.red} << 10) | (uint32_t{colour.green} << 5) | colour.blue;
      uint8_t* pixel = image.bytes.data() + static_cast<size_t>(y) * image.bytesPerRow + x * 2;
      pixel[0] = static_cast<uint8_t>(word);
      pixel[1] = static_cast<uint8_t>(word >> 8);
    }
  }
  return image;
}

struct ClusterRun {
  ErrorCode error = kNoError;
  std::vector<Rgb16> colours;
};

inline ClusterRun Cluster(const PixelBuffer& image, int32_t wantedCount,
                          const ClusterProgress& progress = {}) {
  ClusterRun run;
  run.error = ClusterPixelColours(image.bytes.data(), image.bytesPerRow, image.width, image.height,
                                  image.depth, wantedCount, progress, &run.colours);
  return run;
}

}  // namespace contorneum::test
