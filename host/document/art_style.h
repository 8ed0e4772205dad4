// The paint of a path: fill, stroke, fill rule and the clipping flag.
#ifndef CONTORNEUM_HOST_DOCUMENT_ART_STYLE_H
#define CONTORNEUM_HOST_DOCUMENT_ART_STYLE_H

#include <array>
#include <cstdint>

namespace contorneum::host {

enum class ColorKind : uint8_t { kGrey, kRgb, kCmyk };

// A process colour with channels from 0 to 1. Grey is an amount of ink, as
// the host counts it: 0 is white, 1 is black. RGB is light (1, 1, 1 white);
// CMYK is ink. Unused channels stay 0 so that equal colours compare equal.
struct Color {
  ColorKind kind = ColorKind::kGrey;
  std::array<float, 4> channels{};  // grey; or red, green, blue; or cyan, magenta, yellow, black

  static constexpr Color Grey(float ink) { return Color{ColorKind::kGrey, {ink, 0, 0, 0}}; }
  static constexpr Color Rgb(float red, float green, float blue) {
    return Color{ColorKind::kRgb, {red, green, blue, 0}};
  }
  static constexpr Color Cmyk(float cyan, float magenta, float yellow, float black) {
    return Color{ColorKind::kCmyk, {cyan, magenta, yellow, black}};
  }

  friend bool operator==(const Color&, const Color&) = default;
};

enum class FillRule : uint8_t { kNonZero, kEvenOdd };

struct FillStyle {
  bool on = true;  // off: no fill; the colour is kept for when it is turned on again
  Color color = Color::Grey(1);
  bool overprint = false;
  friend bool operator==(const FillStyle&, const FillStyle&) = default;
};

struct StrokeStyle {
  bool on = false;
  Color color = Color::Grey(1);
  float width = 1;  // points
  bool overprint = false;
  friend bool operator==(const StrokeStyle&, const StrokeStyle&) = default;
};

// A new path is filled black and not stroked until someone says otherwise.
struct PathStyle {
  FillStyle fill;
  StrokeStyle stroke;
  FillRule fillRule = FillRule::kNonZero;
  bool clip = false;  // a clipping path: it clips the art of its group instead of painting
  friend bool operator==(const PathStyle&, const PathStyle&) = default;
};

}  // namespace contorneum::host

#endif
