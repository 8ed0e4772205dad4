/*
 * Reads one raster pixel, converts it to 16-bit channels and either matches it against the shared
 * gColorList or appends it. Comparison happens in pixel colour space, so entries of different
 * kinds are converted before their distance is measured. A match ends the pick with a beep, after
 * optional averaging; otherwise the list is created if needed and the colour inserted. Errors from
 * the helpers are returned at once.
 */
#include "colours/colour_pick.h"

#include "colours/colour_list.h"
#include "frame/host_suites.h"
#include "raster/raster_acquisition.h"

namespace contorneum {
namespace {

double SquaredDistance(const PixelColor& a, const PixelColor& b) {
  // Widened before subtracting: a full-scale difference squared is 4294836225, too large for a
  // signed 32-bit integer.
  const double dr = static_cast<double>(a.red) - b.red;
  const double dg = static_cast<double>(a.green) - b.green;
  const double db = static_cast<double>(a.blue) - b.blue;
  return dr * dr + dg * dg + db * db;
}

// The index of the first entry within kPickMatchDistance of color, or -1.
[[nodiscard]] ErrorCode FindMatchingEntry(const PixelColor& color, int32_t* match) {
  *match = -1;
  int32_t count = 0;
  if (ErrorCode error = CountColorEntries(gColorList, &count)) return error;
  for (int32_t i = 0; i < count; ++i) {
    ColorEntry entry{};
    if (ErrorCode error = GetColorEntry(gColorList, i, &entry)) return error;
    PixelColor entryColor{};
    // An entry that cannot be converted ends the search with its error, even if a later one would
    // match.
    if (ErrorCode error = ColorToPixelColor(entry.color, &entryColor)) return error;
    if (SquaredDistance(entryColor, color) <= kPickMatchDistance) {
      *match = i;
      return kNoError;
    }
  }
  return kNoError;
}

// Entry index becomes the RGB colour halfway between it and color.
[[nodiscard]] ErrorCode AverageInto(int32_t index, const PixelColor& color) {
  ColorEntry entry{};
  if (ErrorCode error = GetColorEntry(gColorList, index, &entry)) return error;
  PixelColor entryColor{};
  if (ErrorCode error = ColorToPixelColor(entry.color, &entryColor)) return error;
  // Two full-scale channels summed: the halfway value as a fraction of 65535.
  constexpr float kTwiceFullScale = 131070.0f;
  // Only the colour is replaced, whatever its kind was; the name stays. Reds 65535 and 0 give
  // 65535 / 131070 = 0.5.
  entry.color = HostColor{};
  entry.color.kind = kColorKindRgb;
  entry.color.c.rgb.red = (static_cast<float>(entryColor.red) + color.red) / kTwiceFullScale;
  entry.color.c.rgb.green = (static_cast<float>(entryColor.green) + color.green) / kTwiceFullScale;
  entry.color.c.rgb.blue = (static_cast<float>(entryColor.blue) + color.blue) / kTwiceFullScale;
  return SetColorEntry(gColorList, index, entry);
}

}  // namespace

ErrorCode PickRasterColor(const ToolMessage& request, ArtHandle raster, RealPoint point) {
  OffscreenImage image;
  if (ErrorCode error = DescribeRaster(raster, &image)) return error;
  int32_t x = 0;
  int32_t y = 0;
  if (!RasterPixelUnder(image, point, &x, &y)) return kNoError;
  // Only this pixel is read, hence the lookup at (0, 0) below.
  if (ErrorCode error = ReadRasterPixels(&image, PixelRect{x, y, x + 1, y + 1})) return error;
  PixelColor color{};
  if (!image.GetPixelColor(image.GetPixel(0, 0), &color)) return kNoError;

  // Alt wins over Shift: with both held, nothing is averaged.
  if (gColorList != 0 && (request.modifiers & kModifierAlt) == 0) {
    int32_t match = -1;
    if (ErrorCode error = FindMatchingEntry(color, &match)) return error;
    if (match >= 0) {
      if ((request.modifiers & kModifierShift) != 0) {
        if (ErrorCode error = AverageInto(match, color)) return error;
      }
      suites::ToolkitBasic()->Beep();
      return kNoError;
    }
  }
  if (ErrorCode error = EnsureColorList()) return error;
  int32_t position = kAppendPosition;
  return InsertPixelColor(color, gColorList, &position);
}

}  // namespace contorneum
