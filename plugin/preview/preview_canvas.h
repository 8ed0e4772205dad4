// The preview's cached image as a surface to draw on: the host toolkit's
// 32-bit image (bytes blue, green, red, unused; rows top down), with the
// rectangle fills, frames and lines the preview needs, all clipped to the
// image.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "contorneum/toolkit_suites.h"
#include "frame/host_suites.h"

namespace contorneum {

struct PreviewRgb {
  uint8_t red, green, blue;
  friend bool operator==(const PreviewRgb&, const PreviewRgb&) = default;
};

// Each 16-bit channel c becomes c (1 - f) + f 65535, truncated and clamped.
inline PixelColor BlendTowardWhite(double fraction, const PixelColor& color) {
  // Truncation drops the fraction: black at 0.5 gives 32767.5, stored as 32767, which ToPreviewRgb
  // then turns into 127.
  auto channel = [fraction](uint16_t c) {
    const double value = c * (1 - fraction) + fraction * 65535;
    return static_cast<uint16_t>(value < 0 ? 0 : value > 65535 ? 65535 : value);
  };
  return PixelColor{color.kind, channel(color.red), channel(color.green), channel(color.blue)};
}

// Keeps the high byte of each 16-bit channel, so 0x8080 becomes 128.
inline PreviewRgb ToPreviewRgb(const PixelColor& color) {
  return PreviewRgb{static_cast<uint8_t>(color.red >> 8), static_cast<uint8_t>(color.green >> 8),
                    static_cast<uint8_t>(color.blue >> 8)};
}

// Holds the image's size and base address without owning the image, so a canvas must not be used
// after its image is disposed of. The drawing methods can be const because they write through the
// pointer and change no member.
class PreviewCanvas {
 public:
  explicit PreviewCanvas(ImageRef image)
      : width_(suites::Image()->GetWidth(image)),
        height_(suites::Image()->GetHeight(image)),
        stride_(suites::Image()->GetByteWidth(image)),
        pixels_(suites::Image()->GetBaseAddress(image)) {}

  int32_t width() const { return width_; }
  int32_t height() const { return height_; }
  int32_t stride() const { return stride_; }
  uint8_t* pixels() const { return pixels_; }

  // Goes row by row because the stride may be larger than width * 4.
  void Clear() {
    for (int32_t row = 0; row < height_; ++row)
      std::memset(pixels_ + static_cast<ptrdiff_t>(row) * stride_, 0xFF, width_ * 4);
  }
  // Line, Fill and Frame clip only through this test, so they accept coordinates outside the
  // image.
  void Plot(int32_t x, int32_t y, PreviewRgb c) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    uint8_t* pixel = pixels_ + static_cast<ptrdiff_t>(y) * stride_ + x * 4;
    pixel[0] = c.blue;
    pixel[1] = c.green;
    pixel[2] = c.red;
  }
  // Unlike Plot this does not check the range: x and y must lie inside the image.
  PreviewRgb At(int32_t x, int32_t y) const {
    const uint8_t* pixel = pixels_ + static_cast<ptrdiff_t>(y) * stride_ + x * 4;
    return PreviewRgb{pixel[2], pixel[1], pixel[0]};
  }
  // Both ends included.
  void Line(int32_t x0, int32_t y0, int32_t x1, int32_t y1, PreviewRgb c) const {
    // Bresenham with dy kept negative, so one error term serves every direction. From (0, 0) to
    // (2, 1) it starts at 2 - 1 = 1 and plots (0, 0), (1, 1), (2, 1).
    const int32_t dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
    const int32_t sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    int32_t error = dx + dy;
    for (;;) {
      Plot(x0, y0, c);
      if (x0 == x1 && y0 == y1) return;
      // Taken once before both tests, so that one pass can step in x and y together.
      const int32_t twice = 2 * error;
      if (twice >= dy) {
        error += dy;
        x0 += sx;
      }
      if (twice <= dx) {
        error += dx;
        y0 += sy;
      }
    }
  }
  // Right and bottom excluded.
  void Fill(int32_t left, int32_t top, int32_t right, int32_t bottom, PreviewRgb c) const {
    for (int32_t row = top; row < bottom; ++row)
      for (int32_t column = left; column < right; ++column) Plot(column, row, c);
  }
  void Frame(int32_t left, int32_t top, int32_t right, int32_t bottom, PreviewRgb c) const {
    // Four one-pixel strips inside the rectangle: 4 to 16 paints columns and rows 4 and 15.
    Fill(left, top, right, top + 1, c);
    Fill(left, bottom - 1, right, bottom, c);
    Fill(left, top, left + 1, bottom, c);
    Fill(right - 1, top, right, bottom, c);
  }

 private:
  int32_t width_, height_, stride_;
  uint8_t* pixels_;
};

}  // namespace contorneum
