// Draws the bundled example: black shapes on white, anti-aliased, the kind of
// art a logo or a scanned sign gives. Writes a PNG to the path given.
//
// Shapes are tested at 4 x 4 samples per pixel, so edges carry the grey
// levels a real scan has and the tracer's threshold matters.
#include <png.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 320;
constexpr int kSamples = 4;  // per pixel side

using Shape = std::function<bool(double x, double y)>;

bool InRing(double x, double y, double cx, double cy, double inner, double outer) {
  const double d = std::hypot(x - cx, y - cy);
  return d >= inner && d <= outer;
}

bool InTriangle(double x, double y, double ax, double ay, double bx, double by, double cx, double cy) {
  const auto side = [](double px, double py, double qx, double qy, double rx, double ry) {
    return (qx - px) * (ry - py) - (qy - py) * (rx - px);
  };
  const double d1 = side(ax, ay, bx, by, x, y);
  const double d2 = side(bx, by, cx, cy, x, y);
  const double d3 = side(cx, cy, ax, ay, x, y);
  return (d1 >= 0 && d2 >= 0 && d3 >= 0) || (d1 <= 0 && d2 <= 0 && d3 <= 0);
}

bool InRoundedRect(double x, double y, double left, double top, double right, double bottom, double radius) {
  const double qx = std::max({left + radius - x, 0.0, x - (right - radius)});
  const double qy = std::max({top + radius - y, 0.0, y - (bottom - radius)});
  return x >= left && x <= right && y >= top && y <= bottom && qx * qx + qy * qy <= radius * radius;
}

// The art: a ring (a hole to keep), a rounded plate with a cut-out triangle,
// a star of two triangles, and a row of bars.
bool IsInk(double x, double y) {
  if (InRing(x, y, 110, 130, 52, 84)) return true;
  if (InRoundedRect(x, y, 220, 50, 400, 210, 28) && !InTriangle(x, y, 250, 185, 370, 185, 310, 80))
    return true;
  if (InTriangle(x, y, 530, 45, 470, 165, 590, 165) || InTriangle(x, y, 530, 205, 470, 85, 590, 85))
    return true;
  for (int bar = 0; bar < 9; ++bar) {
    const double left = 40 + bar * 62;
    const double height = 14 + 4 * bar;
    if (x >= left && x <= left + 30 && y >= 300 - height && y <= 300) return true;
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT.png\n", argv[0]);
    return 2;
  }
  std::vector<png_byte> pixels(static_cast<size_t>(kWidth) * kHeight);
  for (int row = 0; row < kHeight; ++row) {
    for (int column = 0; column < kWidth; ++column) {
      int ink = 0;
      for (int sy = 0; sy < kSamples; ++sy) {
        for (int sx = 0; sx < kSamples; ++sx) {
          ink += IsInk(column + (sx + 0.5) / kSamples, row + (sy + 0.5) / kSamples) ? 1 : 0;
        }
      }
      pixels[static_cast<size_t>(row) * kWidth + column] =
          static_cast<png_byte>(255 - ink * 255 / (kSamples * kSamples));
    }
  }

  png_image image = {};
  image.version = PNG_IMAGE_VERSION;
  image.width = kWidth;
  image.height = kHeight;
  image.format = PNG_FORMAT_GRAY;
  if (!png_image_write_to_file(&image, argv[1], 0, pixels.data(), kWidth, nullptr)) {
    std::fprintf(stderr, "%s: %s\n", argv[1], image.message);
    return 1;
  }
  return 0;
}
