// Typed pixel readers for the scanning stages, over the pixel codec of
// raster/pixel_codec.h. The image's own GetPixel goes through a function
// pointer per pixel; tracing reads two pixels per boundary step, so the
// stages choose one of these readers once per image (by depth) and stamp
// their loops with it. Values read as the boundary rules compare
// them: whole for 1, 4 and 8 bits, the low 15 bits of a 16-bit pixel and the
// low 24 bits of a 32-bit pixel; kPixelOutside outside the image.
#pragma once

#include <cstdint>
#include <utility>

#include "raster/offscreen_image.h"
#include "raster/pixel_codec.h"

namespace contorneum {

class WorkPixelsBase {
 public:
  explicit WorkPixelsBase(const OffscreenImage& image)
      : data_(image.Data()), stride_(image.Stride()), width_(image.Width()), height_(image.Height()) {}
  int32_t Width() const { return width_; }
  int32_t Height() const { return height_; }

 protected:
  bool Inside(int32_t x, int32_t y) const {
    // One unsigned compare per axis also rejects negative positions.
    return static_cast<uint32_t>(x) < static_cast<uint32_t>(width_) &&
           static_cast<uint32_t>(y) < static_cast<uint32_t>(height_);
  }
  const uint8_t* Row(int32_t y) const { return data_ + static_cast<ptrdiff_t>(y) * stride_; }

 private:
  const uint8_t* data_;
  int32_t stride_;
  int32_t width_;
  int32_t height_;
};

// The reader of one depth: the codec's value, masked to what the boundary
// rules compare.
template <int Depth, uint32_t Mask>
struct WorkPixelsOf : WorkPixelsBase {
  using WorkPixelsBase::WorkPixelsBase;
  uint32_t operator()(int32_t x, int32_t y) const {
    if (!Inside(x, y)) return kPixelOutside;
    return PixelCodec<Depth>::Read(Row(y), x) & Mask;
  }
};

using WorkPixels1 = WorkPixelsOf<1, 0xFFFFFFFFu>;
using WorkPixels4 = WorkPixelsOf<4, 0xFFFFFFFFu>;
using WorkPixels8 = WorkPixelsOf<8, 0xFFFFFFFFu>;
using WorkPixels16 = WorkPixelsOf<16, 0x7FFFu>;
using WorkPixels32 = WorkPixelsOf<32, 0x00FFFFFFu>;

// Calls body(reader) with the reader for the image's depth and returns what it
// returns; kRasterBitsError for an image without pixels of a known depth.
template <typename Body>
[[nodiscard]] ErrorCode WithWorkPixels(const OffscreenImage& image, Body&& body) {
  if (!image.HasPixels()) return kRasterBitsError;
  switch (image.Depth()) {
    case 1:
      return std::forward<Body>(body)(WorkPixels1(image));
    case 4:
      return std::forward<Body>(body)(WorkPixels4(image));
    case 8:
      return std::forward<Body>(body)(WorkPixels8(image));
    case 16:
      return std::forward<Body>(body)(WorkPixels16(image));
    case 32:
      return std::forward<Body>(body)(WorkPixels32(image));
    default:
      return kRasterBitsError;
  }
}

}  // namespace contorneum
