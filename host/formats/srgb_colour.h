// The document's colours as 8-bit sRGB, the way SVG and the PDF writer paint
// them. Grey is ink (1 black); CMYK is ink converted as the host's colour
// conversion does, (1 - c)(1 - k), without a colour profile.
#ifndef CONTORNEUM_HOST_FORMATS_SRGB_COLOUR_H
#define CONTORNEUM_HOST_FORMATS_SRGB_COLOUR_H

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>

#include "document/art_style.h"

namespace contorneum::host {

// Red, green and blue light, 0 to 1.
inline std::array<double, 3> ToSrgb(const Color& color) {
  const auto unit = [](float value) {
    return std::isfinite(value) ? std::clamp(double{value}, 0.0, 1.0) : 0.0;
  };
  const auto& ch = color.channels;
  switch (color.kind) {
    case ColorKind::kGrey: {
      const double light = 1.0 - unit(ch[0]);
      return {light, light, light};
    }
    case ColorKind::kRgb:
      return {unit(ch[0]), unit(ch[1]), unit(ch[2])};
    case ColorKind::kCmyk: {
      const double white = 1.0 - unit(ch[3]);
      return {(1.0 - unit(ch[0])) * white, (1.0 - unit(ch[1])) * white, (1.0 - unit(ch[2])) * white};
    }
  }
  return {0, 0, 0};
}

// "#rrggbb", lower case.
inline std::string HexColor(const Color& color) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text = "#";
  for (double channel : ToSrgb(color)) {
    const int byte = static_cast<int>(std::lround(channel * 255.0));
    text += kDigits[byte >> 4];
    text += kDigits[byte & 15];
  }
  return text;
}

}  // namespace contorneum::host

#endif
