#include "vectorize/pixel_classification.h"

#include "colours/colour_list.h"

namespace contorneum {
namespace {

// The Mask Path mask's two values: a pixel that matches the picked colour, and
// one that does not and so lies inside the clipping paths.
constexpr uint32_t kMatched = 0;
constexpr uint32_t kUnmatched = 1;

struct Rgb8 {
  int32_t red, green, blue;
};

// The list colours as 8-bit red, green and blue, in list order.
[[nodiscard]] ErrorCode ReadListColors(MemHandle list, int32_t count, Rgb8* colors) {
  for (int32_t i = 0; i < count; ++i) {
    ColorEntry entry{};
    if (ErrorCode error = GetColorEntry(list, i, &entry)) return error;
    PixelColor color{};
    if (ErrorCode error = ColorToPixelColor(entry.color, &color)) return error;
    colors[i] = Rgb8{color.red >> 8, color.green >> 8, color.blue >> 8};
  }
  return kNoError;
}

// Matched when some list colour lies within limit; the search stops at the
// first that does.
bool Matches(const Rgb8& pixel, const Rgb8* colors, int32_t count, int32_t shift, int32_t limit) {
  for (int32_t i = 0; i < count; ++i) {
    const int32_t dr = pixel.red - (colors[i].red >> shift);
    const int32_t dg = pixel.green - (colors[i].green >> shift);
    const int32_t db = pixel.blue - (colors[i].blue >> shift);
    if (dr * dr + dg * dg + db * db <= limit) return true;
  }
  return false;
}

Rgb8 Bytes32(uint32_t value) {
  return Rgb8{static_cast<int32_t>((value >> 16) & 0xFFu), static_cast<int32_t>((value >> 8) & 0xFFu),
              static_cast<int32_t>(value & 0xFFu)};
}
Rgb8 Channels16(uint32_t value) {
  return Rgb8{static_cast<int32_t>((value >> 10) & 0x1Fu), static_cast<int32_t>((value >> 5) & 0x1Fu),
              static_cast<int32_t>(value & 0x1Fu)};
}

}  // namespace

ErrorCode ClassifyToPalette(const OffscreenImage& source, const OffscreenImage& work) {
  return CopyImage(source, source.Rect(), work, work.Rect());
}

ErrorCode ClassifyToMask(const OffscreenImage& source, const OffscreenImage& work, MemHandle list) {
  if (list == 0 || work.Depth() != 1 || !source.HasPixels()) return kVectorizeError;
  if (source.Width() != work.Width() || source.Height() != work.Height()) return kVectorizeError;
  int32_t count = 0;
  if (ErrorCode error = CountColorEntries(list, &count)) return error;
  if (count > kMaxPaletteEntries) return kVectorizeError;
  Rgb8 colors[kMaxPaletteEntries];
  if (ErrorCode error = ReadListColors(list, count, colors)) return error;

  const int32_t width = work.Width();
  const int32_t height = work.Height();
  const OffscreenImage::GetPixelProc read = source.PixelReader();

  if (source.Palette() != nullptr) {
    // At most 256 tests, whatever the image's size.
    uint32_t classes[kMaxPaletteEntries];
    const PaletteEntry* palette = source.Palette();
    const int32_t entries = source.PaletteCount();
    for (int32_t i = 0; i < kMaxPaletteEntries; ++i) {
      classes[i] = kUnmatched;
      if (i < entries) {
        const Rgb8 entry{palette[i].red, palette[i].green, palette[i].blue};
        if (Matches(entry, colors, count, 0, kMaskMatchDistance8)) classes[i] = kMatched;
      }
    }
    for (int32_t y = 0; y < height; ++y) {
      for (int32_t x = 0; x < width; ++x) {
        const uint32_t value = read(source, x, y);
        work.SetPixel(x, y, value < kMaxPaletteEntries ? classes[value] : kUnmatched);
      }
    }
    return kNoError;
  }

  int32_t shift = 0;
  int32_t limit = 0;
  Rgb8 (*channels)(uint32_t) = nullptr;
  if (source.Depth() == 32) {
    channels = Bytes32;
    limit = kMaskMatchDistance8;
  } else if (source.Depth() == 16) {
    channels = Channels16;
    shift = 3;
    limit = kMaskMatchDistance5;
  } else {
    return kVectorizeError;
  }
  // Neighbouring pixels often share a value: the list is searched once per run.
  uint32_t lastValue = kPixelOutside;
  uint32_t lastClass = kUnmatched;
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      const uint32_t value = read(source, x, y);
      if (value != lastValue) {
        lastValue = value;
        lastClass = Matches(channels(value), colors, count, shift, limit) ? kMatched : kUnmatched;
      }
      work.SetPixel(x, y, lastClass);
    }
  }
  return kNoError;
}

}  // namespace contorneum
