// Generated source images: shapes a user vectorizes, drawn at pixel centres.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace contorneum::e2e {

struct Rgb {
  uint8_t r = 0;
  uint8_t g = 0;
  uint8_t b = 0;
  bool operator==(const Rgb&) const = default;
};

inline constexpr Rgb kBlack{0, 0, 0};
inline constexpr Rgb kWhite{255, 255, 255};

struct RgbImage {
  RgbImage(int32_t w, int32_t h, Rgb background);
  Rgb At(int32_t x, int32_t y) const;
  void Set(int32_t x, int32_t y, Rgb colour);

  int32_t width;
  int32_t height;
  std::vector<Rgb> pixels;  // rows top to bottom
};

// Black on white: rows of letter-like glyphs built from strokes and bowls.
RgbImage TextLikeImage(int32_t width, int32_t height);
// Black discs of many sizes, some touching.
RgbImage DiscsImage(int32_t width, int32_t height);
// Concentric black rings: holes inside shapes inside holes.
RgbImage RingsImage(int32_t width, int32_t height);
// Diagonal black stripes widening down the page, running off every edge.
RgbImage StripesImage(int32_t width, int32_t height);
// Hatching whose period shrinks: lines a pixel or two wide and specks below
// the dust size.
RgbImage HatchingImage(int32_t width, int32_t height);
// Thresholded smooth noise: irregular blobs with holes.
RgbImage BlobNoiseImage(int32_t width, int32_t height, uint32_t seed);
// Overlapping rectangles, discs and triangles in the palette's colours on white.
RgbImage FlatColourImage(int32_t width, int32_t height, const std::vector<Rgb>& palette);
// Blocks of random palette colours, a few pixels each.
RgbImage PaletteNoiseImage(int32_t width, int32_t height, const std::vector<Rgb>& palette, int32_t block,
                           uint32_t seed);

// Binary PPM (P6) and 8-bit RGB PNG (through cairo).
void WritePpm(const RgbImage& image, const std::filesystem::path& path);
void WritePng(const RgbImage& image, const std::filesystem::path& path);

// One "#rrggbb" per line, as --palette reads it.
void WritePaletteFile(const std::vector<Rgb>& palette, const std::filesystem::path& path);
std::string HexColour(Rgb colour);

}  // namespace contorneum::e2e
