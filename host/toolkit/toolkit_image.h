// An offscreen picture of the toolkit: 32 bits per pixel, rows top down,
// bytes blue, green, red, unused. The ImageRef handed to the plug-in points
// at one; the plug-in owns it from Create to Dispose.
#ifndef CONTORNEUM_HOST_TOOLKIT_TOOLKIT_IMAGE_H
#define CONTORNEUM_HOST_TOOLKIT_TOOLKIT_IMAGE_H

#include <cstdint>
#include <vector>

#include "contorneum/toolkit_suites.h"

namespace contorneum::host {

class ToolkitImage {
 public:
  static constexpr int32_t kBytesPerPixel = 4;

  // White.
  ToolkitImage(int32_t width, int32_t height)
      : width_(width), height_(height), pixels_(static_cast<size_t>(width) * height * kBytesPerPixel, 0xFF) {}

  int32_t width() const { return width_; }
  int32_t height() const { return height_; }
  int32_t byteWidth() const { return width_ * kBytesPerPixel; }
  uint8_t* data() { return pixels_.data(); }
  const uint8_t* data() const { return pixels_.data(); }
  // Red, green, blue of pixel (x, row); nothing is checked.
  PixelColor At(int32_t x, int32_t row) const {
    const uint8_t* pixel = &pixels_[(static_cast<size_t>(row) * width_ + x) * kBytesPerPixel];
    return PixelColor{0, static_cast<uint16_t>(pixel[2] * 257), static_cast<uint16_t>(pixel[1] * 257),
                      static_cast<uint16_t>(pixel[0] * 257)};
  }

  ImageRef ref() { return reinterpret_cast<ImageRef>(this); }
  static ToolkitImage* FromRef(ImageRef image) { return reinterpret_cast<ToolkitImage*>(image); }

 private:
  int32_t width_;
  int32_t height_;
  std::vector<uint8_t> pixels_;
};

}  // namespace contorneum::host

#endif
