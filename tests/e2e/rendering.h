// Vector output rendered back to pixels: cairo, one sample per pixel centre,
// no antialiasing, so each pixel is either painted by a path or not.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "test_images.h"

namespace contorneum::e2e {

struct Rendering {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint32_t> argb;  // cairo's ARGB32; without antialiasing alpha is 0 or 255

  bool Painted(int32_t x, int32_t y) const { return (argb[Index(x, y)] >> 24) != 0; }
  Rgb ColourAt(int32_t x, int32_t y) const {
    const uint32_t p = argb[Index(x, y)];
    return Rgb{static_cast<uint8_t>(p >> 16), static_cast<uint8_t>(p >> 8), static_cast<uint8_t>(p)};
  }

 private:
  size_t Index(int32_t x, int32_t y) const { return static_cast<size_t>(y) * width + x; }
};

struct SvgRendering {
  Rendering pixels;
  std::string svgWidth;  // the root's width and height attributes, as written
  std::string svgHeight;
  int32_t paths = 0;
};

// Parses the SVG (pugixml) and fills its <path>s in document order at one
// pixel per user unit. Fails (with a message) on anything a plain paths
// document should not hold: transforms, unknown path commands, fills other
// than #rrggbb. With antialias, edges are cairo's default antialiasing
// (alpha 0 to 255) instead.
[[nodiscard]] std::optional<SvgRendering> RenderSvgPaths(const std::filesystem::path& svg, std::string& error,
                                                         bool antialias = false);

// A PNG written by another program (pdftocairo, inkscape).
[[nodiscard]] std::optional<Rendering> ReadPngRendering(const std::filesystem::path& png);

}  // namespace contorneum::e2e
