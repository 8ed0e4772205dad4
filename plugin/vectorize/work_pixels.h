// Typed pixel readers for the scanning stages. The image's own GetPixel goes
// through a function pointer per pixel; tracing reads two pixels per boundary
// step, so the stages choose one of these readers once per image (by depth)
// and stamp their loops with it. Values read as the boundary rules compare
// them: whole for 1, 4 and 8 bits, the low 15 bits of a 16-bit pixel and the
// low 24 bits of a 32-bit pixel; kPixelOutside outside the image.
#pragma once

#include <cstdint>
#include <utility>

#include "raster/offscreen_image.h"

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

struct WorkPixels1 : WorkPixelsBase {
  using WorkPixelsBase::WorkPixelsBase;
  uint32_t operator()(int32_t x, int32_t y) const {
    if (!Inside(x, y)) return kPixelOutside;
    return (Row(y)[x >> 3] >> (7 - (x & 7))) & 1u;
  }
};

struct WorkPixels4 : WorkPixelsBase {
  using WorkPixelsBase::WorkPixelsBase;
  uint32_t operator()(int32_t x, int32_t y) const {
    if (!Inside(x, y)) return kPixelOutside;
    const uint8_t byte = Row(y)[x >> 1];
    return (x & 1) ? (byte & 0x0Fu) : (byte >> 4);
  }
};

struct WorkPixels8 : WorkPixelsBase {
  using WorkPixelsBase::WorkPixelsBase;
  uint32_t operator()(int32_t x, int32_t y) const {
    if (!Inside(x, y)) return kPixelOutside;
    return Row(y)[x];
  }
};

struct WorkPixels16 : WorkPixelsBase {
  using WorkPixelsBase::WorkPixelsBase;
  uint32_t operator()(int32_t x, int32_t y) const {
    if (!Inside(x, y)) return kPixelOutside;
    const uint8_t* p = Row(y) + 2 * static_cast<ptrdiff_t>(x);
    return (static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8)) & 0x7FFFu;
  }
};

struct WorkPixels32 : WorkPixelsBase {
  using WorkPixelsBase::WorkPixelsBase;
  uint32_t operator()(int32_t x, int32_t y) const {
    if (!Inside(x, y)) return kPixelOutside;
    const uint8_t* p = Row(y) + 4 * static_cast<ptrdiff_t>(x);
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16);
  }
};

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
