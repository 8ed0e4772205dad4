/*
 * Draws synthetic test pictures and writes them, or their palettes, to disk. Most shapes go
 * through Fill, which asks an inside test about each pixel centre, so edges are hard and a later
 * shape overwrites an earlier one. Variation comes from Hash on indices and a seed rather than
 * from a random generator, so the same arguments give the same picture. The noise images skip Fill
 * and set each pixel directly.
 */
#include "test_images.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>

namespace contorneum::e2e {
namespace {

// A fixed integer hash, so every platform draws the same "random" image.
uint32_t Hash(uint32_t a, uint32_t b, uint32_t seed) {
  // The inputs are widened to 64 bits before multiplying, and unsigned overflow wraps by
  // definition, so the result does not depend on the platform. All-zero arguments give 0.
  uint64_t h = (uint64_t{a} * 0x9E3779B97F4A7C15ull) ^ (uint64_t{b} * 0xC2B2AE3D27D4EB4Full) ^ seed;
  h ^= h >> 31;
  h *= 0xBF58476D1CE4E5B9ull;
  h ^= h >> 27;
  h *= 0x94D049BB133111EBull;
  h ^= h >> 33;
  return static_cast<uint32_t>(h);
}

// Paints every pixel whose centre lies inside the shape.
void Fill(RgbImage& image, Rgb colour, const std::function<bool(double, double)>& inside) {
  // Each call tests the whole image, so the cost grows with the area times the number of shapes.
  // Pixel (0, 0) is tested at (0.5, 0.5).
  for (int32_t y = 0; y < image.height; ++y)
    for (int32_t x = 0; x < image.width; ++x)
      if (inside(x + 0.5, y + 0.5)) image.Set(x, y, colour);
}

// Projects the point onto the line and clamps the position t to the segment, so beyond an end the
// distance is to that end point. For (0,0)-(10,0) and the point (13,4), t is 1.3, clamped to 1,
// and the distance is 5. A segment of zero length counts as a point.
double SegmentDistance(double px, double py, double ax, double ay, double bx, double by) {
  const double dx = bx - ax;
  const double dy = by - ay;
  const double length2 = dx * dx + dy * dy;
  const double t = length2 > 0 ? std::clamp(((px - ax) * dx + (py - ay) * dy) / length2, 0.0, 1.0) : 0.0;
  return std::hypot(px - (ax + t * dx), py - (ay + t * dy));
}

// The line is twice halfWidth thick and has round ends, because the distance is measured to the
// end points too.
void Stroke(RgbImage& image, double ax, double ay, double bx, double by, double halfWidth) {
  Fill(image, kBlack, [&](double x, double y) { return SegmentDistance(x, y, ax, ay, bx, by) <= halfWidth; });
}

// Both radii are inclusive. An inner radius of zero or less gives a full disc.
void Ring(RgbImage& image, Rgb colour, double cx, double cy, double outer, double inner) {
  Fill(image, colour, [&](double x, double y) {
    const double r = std::hypot(x - cx, y - cy);
    return r <= outer && r >= inner;
  });
}

}  // namespace

RgbImage::RgbImage(int32_t w, int32_t h, Rgb background)
    : width(w), height(h), pixels(static_cast<size_t>(w) * h, background) {}

// There is no bounds check: x and y must lie inside the image. Widening before the multiplication
// keeps the index of a large image from overflowing 32 bits.
Rgb RgbImage::At(int32_t x, int32_t y) const {
  return pixels[static_cast<size_t>(y) * width + x];
}

void RgbImage::Set(int32_t x, int32_t y, Rgb colour) {
  pixels[static_cast<size_t>(y) * width + x] = colour;
}

RgbImage TextLikeImage(int32_t width, int32_t height) {
  RgbImage image(width, height, kWhite);
  // Glyphs on a grid of cells: an "o", an "l", an "n", a "v", an "e"-like
  // bowl with a bar, and a dot: stems, bowls, diagonals and counters.
  const double cell = 22;
  // This is a half width, so the lines are 3.2 pixels thick.
  const double stroke = 1.6;
  int32_t glyph = 0;
  // Only cells that fit completely are drawn. With height 60 the rows start at 6 and 34; the next,
  // at 62, would end below the page.
  for (double top = 6; top + cell <= height; top += cell + 6) {
    for (double left = 4; left + cell * 0.8 <= width; left += cell * 0.8, ++glyph) {
      const double cx = left + cell * 0.35;
      const double cy = top + cell * 0.6;
      // The glyph number runs on across rows, so changing the width also changes which shapes the
      // later rows get.
      switch (Hash(glyph, 7, 1) % 6) {
        case 0:
          Ring(image, kBlack, cx, cy, 6.5, 6.5 - 2 * stroke);
          break;
        case 1:
          Stroke(image, cx, top, cx, top + cell, stroke);
          break;
        case 2:
          Stroke(image, cx - 5, cy - 6, cx - 5, top + cell, stroke);
          Stroke(image, cx + 5, cy - 2, cx + 5, top + cell, stroke);
          Stroke(image, cx - 5, cy - 4, cx + 3, cy - 6, stroke);
          break;
        case 3:
          Stroke(image, cx - 6, cy - 6, cx, top + cell, stroke);
          Stroke(image, cx + 6, cy - 6, cx, top + cell, stroke);
          break;
        case 4:
          Ring(image, kBlack, cx, cy, 6.5, 6.5 - 2 * stroke);
          Stroke(image, cx - 6, cy, cx + 6, cy, stroke * 0.8);
          break;
        default:
          Fill(image, kBlack,
               [&](double x, double y) { return std::hypot(x - cx, y - (top + cell - 2)) <= 2.4; });
      }
    }
  }
  return image;
}

RgbImage DiscsImage(int32_t width, int32_t height) {
  RgbImage image(width, height, kWhite);
  for (uint32_t i = 0; i < 14; ++i) {
    // The second argument keeps the three values of one disc independent. Centres fall inside the
    // image and radii run from 3 to 24, so discs may be cut by the edges. Width and height must be
    // positive for the modulo.
    const double cx = Hash(i, 1, 2) % width;
    const double cy = Hash(i, 2, 2) % height;
    const double r = 3 + Hash(i, 3, 2) % 22;
    Fill(image, kBlack, [&](double x, double y) { return std::hypot(x - cx, y - cy) <= r; });
  }
  return image;
}

RgbImage RingsImage(int32_t width, int32_t height) {
  RgbImage image(width, height, kWhite);
  const double cx = width * 0.45;
  const double cy = height * 0.5;
  // Each black band is 4.5 wide, followed by a gap of 4.5. For a 200 by 200 image the outer radius
  // runs from 96 down to 6, eleven rings in all. An outer radius below 4.5 would give a solid
  // disc.
  for (double outer = std::min(width, height) * 0.48; outer > 3; outer -= 9)
    Ring(image, kBlack, cx, cy, outer, outer - 4.5);
  Ring(image, kBlack, width * 0.85, height * 0.25, 14, 6);
  return image;
}

RgbImage StripesImage(int32_t width, int32_t height) {
  RgbImage image(width, height, kWhite);
  // The factors 0.8 and 0.6 form a unit vector, so the period is a true 14 pixels across the
  // stripes. The black share grows from 4 of 14 at the top to 9 of 14 at the bottom.
  Fill(image, kBlack, [&](double x, double y) {
    // A constant period, the black part widening from top to bottom.
    return std::fmod(x * 0.8 + y * 0.6, 14) < 4 + 5 * y / height;
  });
  return image;
}

RgbImage HatchingImage(int32_t width, int32_t height) {
  RgbImage image(width, height, kWhite);
  Fill(image, kBlack, [](double x, double y) {
    // The period shrinks along the stripes: thin lines and moiré specks.
    const double u = x * 0.8 + y * 0.6;
    // The period swings between 6 and 18 as u grows, and 45 percent of it is black.
    const double period = 12 + 6 * std::sin(u / 40);
    return std::fmod(u, period) < period * 0.45;
  });
  return image;
}

RgbImage BlobNoiseImage(int32_t width, int32_t height, uint32_t seed) {
  // Value noise on an 8-pixel lattice, bilinearly interpolated.
  constexpr int32_t kLattice = 8;
  // Gives a value from 0 to 1 inclusive. Lattice points are computed on demand, so the i + 1 and j
  // + 1 neighbours exist past the right and bottom edges as well.
  auto lattice = [&](int32_t i, int32_t j) { return (Hash(i, j, seed) % 1024) / 1023.0; };
  RgbImage image(width, height, kWhite);
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      const int32_t i = x / kLattice;
      const int32_t j = y / kLattice;
      // Measured at the pixel centre: x = 7 gives 0.9375 in cell 0 and x = 8 gives 0.0625 in cell
      // 1. Neighbouring cells share their corner values, so no seam appears.
      const double fx = (x % kLattice + 0.5) / kLattice;
      const double fy = (y % kLattice + 0.5) / kLattice;
      const double top = lattice(i, j) * (1 - fx) + lattice(i + 1, j) * fx;
      const double bottom = lattice(i, j + 1) * (1 - fx) + lattice(i + 1, j + 1) * fx;
      const double value = top * (1 - fy) + bottom * fy;
      // The value is a weighted mean of numbers from 0 to 1, so the rounded grey stays within 0 to
      // 255.
      const uint8_t grey = static_cast<uint8_t>(std::lround(value * 255));
      image.Set(x, y, Rgb{grey, grey, grey});
    }
  }
  return image;
}

RgbImage FlatColourImage(int32_t width, int32_t height, const std::vector<Rgb>& palette) {
  RgbImage image(width, height, kWhite);
  const double w = width;
  const double h = height;
  Fill(image, palette[0],
       [&](double x, double y) { return x > w * 0.05 && x < w * 0.55 && y > h * 0.1 && y < h * 0.6; });
  // The palette must not be empty. The modulo lets short ones wrap: with two colours, index 2
  // becomes 0 and index 3 becomes 1.
  Fill(image, palette[1 % palette.size()],
       [&](double x, double y) { return std::hypot(x - w * 0.55, y - h * 0.55) < h * 0.3; });
  Fill(image, palette[2 % palette.size()], [&](double x, double y) {
    // A triangle, its slanted edges crossing the disc.
    return y < h * 0.95 && y > h * 0.35 && std::abs(x - w * 0.8) < (y - h * 0.35) * 0.5;
  });
  Fill(image, palette[3 % palette.size()],
       [&](double x, double y) { return std::hypot(x - w * 0.3, y - h * 0.35) < h * 0.12; });
  Fill(image, palette[0],
       [&](double x, double y) { return x > w * 0.1 && x < w * 0.9 && y > h * 0.88 && y < h * 0.93; });
  return image;
}

RgbImage PaletteNoiseImage(int32_t width, int32_t height, const std::vector<Rgb>& palette, int32_t block,
                           uint32_t seed) {
  RgbImage image(width, height, kWhite);
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x)
      image.Set(x, y, palette[Hash(x / block, y / block, seed) % palette.size()]);
  return image;
}

void WritePpm(const RgbImage& image, const std::filesystem::path& path) {
  // Binary mode keeps colour bytes that equal a newline from being translated on some platforms.
  std::ofstream out(path, std::ios::binary);
  out << "P6\n" << image.width << ' ' << image.height << "\n255\n";
  for (const Rgb& p : image.pixels)
    out.put(static_cast<char>(p.r)).put(static_cast<char>(p.g)).put(static_cast<char>(p.b));
}

void WritePng(const RgbImage& image, const std::filesystem::path& path) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, image.width, image.height);
  cairo_surface_flush(surface);
  unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  for (int32_t y = 0; y < image.height; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(data + static_cast<ptrdiff_t>(y) * stride);
    for (int32_t x = 0; x < image.width; ++x) {
      const Rgb p = image.At(x, y);
      // cairo reads a pixel as one native 32-bit integer, so shifting the channels into place is
      // right for either byte order.
      row[x] = 0xFF000000u | (uint32_t{p.r} << 16) | (uint32_t{p.g} << 8) | p.b;
    }
  }
  // Tells cairo that the pixels were changed behind its back; this must come after the writes and
  // before the surface is used again.
  cairo_surface_mark_dirty(surface);
  cairo_surface_write_to_png(surface, path.c_str());
  cairo_surface_destroy(surface);
}

// Always two lowercase digits per channel, so {255, 128, 0} becomes "#ff8000".
std::string HexColour(Rgb colour) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text = "#";
  for (uint8_t c : {colour.r, colour.g, colour.b}) {
    text += kDigits[c >> 4];
    text += kDigits[c & 15];
  }
  return text;
}

void WritePaletteFile(const std::vector<Rgb>& palette, const std::filesystem::path& path) {
  std::ofstream out(path);
  for (const Rgb& colour : palette) out << HexColour(colour) << '\n';
}

}  // namespace contorneum::e2e
