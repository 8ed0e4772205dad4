/*
 * Turns one stored row of raster art into 8-bit red, green, blue and alpha. RasterRowToRgba picks
 * a loop by colour space and depth, and the loop writes four bytes per pixel; the CMYK one goes
 * through InkToLight. The caller's buffer must hold 4 * Width() bytes, and it stays untouched when
 * RowData answers null.
 */
#include "formats/raster_rgba.h"

namespace contorneum::host {
namespace {

// Adding 127 before the division rounds to nearest: ink 128 with black 128 gives (127 * 127 + 127)
// / 255 = 63. The product is at most 65025, well within 32 bits.
inline uint8_t InkToLight(uint32_t ink, uint32_t black) {
  return static_cast<uint8_t>(((255 - ink) * (255 - black) + 127) / 255);
}

}  // namespace

void RasterRowToRgba(const RasterArt& raster, int32_t rowIndex, uint8_t* rgba) {
  const uint8_t* row = raster.RowData(rowIndex);
  const int32_t width = raster.Width();
  if (row == nullptr) return;
  const RasterFormat& format = raster.Format();
  const bool alpha = format.alpha;
  const int32_t step = format.ChannelCount();
  switch (format.colorSpace) {
    case RasterColorSpace::kGrey:
      if (format.bitsPerChannel == 1) {
        for (int32_t x = 0; x < width; ++x) {
          // The leftmost pixel is the top bit of its byte: x = 10 reads bit 5 of row[1].
          const uint8_t light = (row[x >> 3] >> (7 - (x & 7))) & 1 ? 0 : 255;
          uint8_t* out = rgba + 4 * x;
          out[0] = out[1] = out[2] = light;
          out[3] = 255;
        }
      } else {
        // Ink samples (no flag) are turned over into light.
        const uint8_t flip = (raster.Flags() & kRasterInvertedFlag) != 0 ? 0 : 255;
        for (int32_t x = 0; x < width; ++x) {
          const uint8_t* in = row + step * x;
          uint8_t* out = rgba + 4 * x;
          // XOR with 255 is 255 minus the sample, so 200 becomes 55; XOR with 0 leaves it as it
          // is.
          out[0] = out[1] = out[2] = static_cast<uint8_t>(in[0] ^ flip);
          out[3] = alpha ? in[1] : 255;
        }
      }
      break;
    case RasterColorSpace::kRgb:
      for (int32_t x = 0; x < width; ++x) {
        const uint8_t* in = row + step * x;
        uint8_t* out = rgba + 4 * x;
        out[0] = in[0];
        out[1] = in[1];
        out[2] = in[2];
        out[3] = alpha ? in[3] : 255;
      }
      break;
    case RasterColorSpace::kCmyk:
      for (int32_t x = 0; x < width; ++x) {
        const uint8_t* in = row + step * x;
        uint8_t* out = rgba + 4 * x;
        out[0] = InkToLight(in[0], in[3]);
        out[1] = InkToLight(in[1], in[3]);
        out[2] = InkToLight(in[2], in[3]);
        out[3] = alpha ? in[4] : 255;
      }
      break;
  }
}

}  // namespace contorneum::host
