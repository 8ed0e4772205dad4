// The device-independent bitmap header and colour table entries that the
// offscreen image's description block and the vectorization's colour table
// are made of: a 40-byte header followed by 4-byte entries (blue, green, red,
// 0), in the platform's little-endian layout.
#pragma once

#include <cstdint>

namespace contorneum {

struct BitmapHeader {
  uint32_t headerSize;  // 40 in an image description; 0 in a colour table
  int32_t width;        // pixels
  int32_t height;       // pixels; negative: row 0 is the top row
  uint16_t planes;      // 1
  uint16_t bitsPerPixel;
  uint32_t compression;  // 0: none
  uint32_t imageSize;    // bytes of pixel data
  int32_t xPixelsPerMeter;
  int32_t yPixelsPerMeter;
  uint32_t colorsUsed;  // entries of the colour table that follows
  uint32_t colorsImportant;
};
static_assert(sizeof(BitmapHeader) == 40, "the header is 40 bytes on every platform");

struct PaletteEntry {
  uint8_t blue;
  uint8_t green;
  uint8_t red;
  uint8_t reserved;  // 0
};
static_assert(sizeof(PaletteEntry) == 4);

// The most entries a palette holds: an 8-bit index.
inline constexpr int32_t kMaxPaletteEntries = 256;

}  // namespace contorneum
