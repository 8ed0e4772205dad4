/*
 * Compares pixels with their direct neighbours and writes the result as a 1-bit mask.
 * BuildThinMask creates and clears the mask, then passes a pixel reader to MarkThinPixels, which
 * only sets bits and so relies on that clearing. If the pixel dispatch fails, the mask is released
 * again.
 */
#include "vectorize/thin_mask.h"

#include "contorneum/raster_suites.h"
#include "vectorize/work_pixels.h"

namespace contorneum {
namespace {

template <typename Pixels>
void MarkThinPixels(const Pixels& pixels, bool oneBit, const OffscreenImage& mask) {
  const int32_t w = pixels.Width();
  const int32_t h = pixels.Height();
  for (int32_t y = 0; y < h; ++y) {
    uint8_t* out = mask.Row(y);
    for (int32_t x = 0; x < w; ++x) {
      const uint32_t v = pixels(x, y);
      bool vertical = false;
      // With one row, the y == 0 branch would read row 1, which does not exist; the width test
      // below guards column 1 likewise.
      if (h > 1) {
        if (y == 0) {
          vertical = v != pixels(x, 1);
        } else if (y == h - 1) {
          vertical = v != pixels(x, h - 2);
        } else {
          vertical = v != pixels(x, y - 1) && v != pixels(x, y + 1);
        }
      }
      bool horizontal = false;
      if (w > 1) {
        if (x == 0) {
          horizontal = v != pixels(1, y) && (!oneBit || v != 0);
        } else if (x == w - 1) {
          horizontal = v != pixels(w - 2, y) && (!oneBit || v != 0);
        } else {
          horizontal = v != pixels(x - 1, y) && v != pixels(x + 1, y);
        }
      }
      // The leftmost pixel is the high bit: x = 10 gives byte 1 and 0x80 >> 2 = 0x20. The OR keeps
      // bits already set for the byte's other pixels.
      if (vertical || horizontal) out[x >> 3] = static_cast<uint8_t>(out[x >> 3] | (0x80u >> (x & 7)));
    }
  }
}

}  // namespace

ErrorCode BuildThinMask(const OffscreenImage& work, OffscreenImage* mask) {
  mask->Release();
  if (!work.HasPixels()) return kVectorizeError;
  if (ErrorCode error =
          mask->Create(PixelRect{0, 0, work.Width(), work.Height()}, kRasterColorSpaceGrey, 1, 0)) {
    return error;
  }
  mask->Clear();
  const bool oneBit = work.Depth() == 1;
  const ErrorCode error = WithWorkPixels(work, [&](const auto& pixels) {
    MarkThinPixels(pixels, oneBit, *mask);
    return kNoError;
  });
  if (error != kNoError) mask->Release();
  return error;
}

}  // namespace contorneum
