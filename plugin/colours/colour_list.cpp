/*
 * Keeps the colour list as ColorEntry records packed back to back in a host memory handle, with no
 * stored count: the number of entries comes from the handle's size. Insertion goes through
 * InsertColorEntry, which fills in missing names. Reading copies an entry out with GetColorEntry,
 * and ColorToPixelColor then turns its colour into 16-bit RGB, from which palettes and colour
 * tables take the high bytes. The shared gColorList must be created with EnsureColorList before
 * anything is inserted, since inserting into a null list is an error.
 */
#include "colours/colour_list.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include "frame/host_suites.h"
#include "frame/plugin_globals.h"
#include "raster/bitmap_header.h"
#include "raster/handle_array.h"
#include "raster/handle_lock.h"

namespace contorneum {

// Zero means that no list exists; EnsureColorList and DisposeColorList move it between the two
// states.
MemHandle gColorList = 0;

namespace {

constexpr float kFullScale = 65535.0f;

// trunc(v * 65535) for v in 0..1. Values outside (or not a number) are held
// to the ends first: a float converted out of an integer's range is undefined.
uint16_t Channel16(float value) {
  // Written as a negated comparison so that a NaN, which fails every ordering test, also ends here
  // as 0.
  if (!(value > 0.0f)) return 0;
  if (value >= 1.0f) return 65535;
  return static_cast<uint16_t>(value * kFullScale);
}

// trunc(v * 100) for names, held to a range that always converts.
int Percent(float value) {
  const float percent = value * 100.0f;
  // std::clamp passes a NaN through unchanged, so it has to be caught before the cast.
  if (std::isnan(percent)) return 0;
  return static_cast<int>(std::clamp(percent, -1.0e6f, 1.0e6f));
}

[[nodiscard]] ErrorCode ListSize(MemHandle list, size_t* size) {
  return suites::Memory()->GetHandleSize(list, size);
}

[[nodiscard]] ErrorCode CmykToPixelColor(const float cmyk[4], PixelColor* pixelColor) {
  float rgb[3] = {0, 0, 0};
  if (ErrorCode error = suites::ColorConversion()->ConvertCmykToRgb(cmyk, rgb)) return error;
  *pixelColor = PixelColor{0, Channel16(rgb[0]), Channel16(rgb[1]), Channel16(rgb[2])};
  return kNoError;
}

// Resolves a swatch to its RGB or process definition and fades that toward white as tint rises: 0
// keeps the full colour, 1 leaves none of it. Definitions of other kinds give kColorListError.
[[nodiscard]] ErrorCode SwatchToPixelColor(CustomColorRef swatch, float tint, PixelColor* pixelColor) {
  HostColor definition{};
  char name[kColorNameSize] = {};
  if (ErrorCode error = suites::CustomColor()->GetCustomColor(swatch, &definition, name, kColorNameSize))
    return error;
  switch (definition.kind) {
    case kColorKindRgb: {
      // Blends each channel with white: 0.2 at tint 0.5 becomes 0.5 + 0.2 * 0.5 = 0.6.
      const auto tinted = [tint](float c) { return Channel16(tint + c * (1.0f - tint)); };
      *pixelColor = PixelColor{0, tinted(definition.c.rgb.red), tinted(definition.c.rgb.green),
                               tinted(definition.c.rgb.blue)};
      return kNoError;
    }
    case kColorKindProcess: {
      // Inks fade by scaling down, as no ink is white: 0.8 at tint 0.25 becomes 0.6.
      const float keep = 1.0f - tint;
      const float cmyk[4] = {definition.c.process.cyan * keep, definition.c.process.magenta * keep,
                             definition.c.process.yellow * keep, definition.c.process.black * keep};
      return CmykToPixelColor(cmyk, pixelColor);
    }
    default:
      return kColorListError;
  }
}

}  // namespace

bool MaskPathMethod() {
  return gGlobals != nullptr && gGlobals->Method == kMethodMaskPath;
}

ErrorCode MakeImagePalette(MemHandle list, bool singleEntryAllowed, ImagePalette* palette) {
  palette->entries.clear();
  palette->singleEntryAllowed = singleEntryAllowed;
  int32_t count = 0;
  if (ErrorCode error = CountColorEntries(list, &count)) return error;
  // The entries are collected locally and moved in at the end, so a conversion that fails halfway
  // leaves the palette empty and not partly filled.
  std::vector<PaletteEntry> entries(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) {
    ColorEntry entry{};
    if (ErrorCode error = GetColorEntry(list, i, &entry)) return error;
    PixelColor color{};
    if (ErrorCode error = ColorToPixelColor(entry.color, &color)) return error;
    entries[static_cast<size_t>(i)] =
        PaletteEntry{static_cast<uint8_t>(color.blue >> 8), static_cast<uint8_t>(color.green >> 8),
                     static_cast<uint8_t>(color.red >> 8), 0};
  }
  palette->entries = std::move(entries);
  return kNoError;
}

ErrorCode EnsureColorList() {
  if (gColorList != 0) return kNoError;
  return NewZeroedHandle(0, &gColorList);
}

ErrorCode DisposeColorList() {
  if (gColorList == 0) return kNoError;
  const MemHandle list = gColorList;
  // Cleared before the handle is freed, so that even a failing disposal leaves no stale handle
  // behind and the next EnsureColorList starts a new list.
  gColorList = 0;
  return suites::Memory()->DisposeHandle(list);
}

ErrorCode CountColorEntries(MemHandle list, int32_t* count) {
  *count = 0;
  if (list == 0) return kNoError;
  size_t size = 0;
  if (ErrorCode error = ListSize(list, &size)) return error;
  *count = static_cast<int32_t>(size / sizeof(ColorEntry));
  return kNoError;
}

// Copies the entry out while the handle is locked, so the caller holds no pointer into the list. A
// null list gives kColorListError, an index outside 0..count-1 kOffsetOutsideArrayError.
ErrorCode GetColorEntry(MemHandle list, int32_t index, ColorEntry* entry) {
  if (list == 0) return kColorListError;
  int32_t count = 0;
  if (ErrorCode error = CountColorEntries(list, &count)) return error;
  if (index < 0 || index >= count) return kOffsetOutsideArrayError;
  HandleLock lock;
  if (ErrorCode error = lock.Lock(list)) return error;
  std::memcpy(entry, lock.Bytes() + sizeof(ColorEntry) * static_cast<size_t>(index), sizeof(ColorEntry));
  return lock.Unlock();
}

// Overwrites in place, so the handle's size, and with it the count, stays the same. The entry is
// stored as given: an empty name is not filled in here.
ErrorCode SetColorEntry(MemHandle list, int32_t index, const ColorEntry& entry) {
  if (list == 0) return kColorListError;
  int32_t count = 0;
  if (ErrorCode error = CountColorEntries(list, &count)) return error;
  if (index < 0 || index >= count) return kOffsetOutsideArrayError;
  HandleLock lock;
  if (ErrorCode error = lock.Lock(list)) return error;
  std::memcpy(lock.Bytes() + sizeof(ColorEntry) * static_cast<size_t>(index), &entry, sizeof(ColorEntry));
  return lock.Unlock();
}

// Folds every failure, a bad index or null list included, into false with a colour of kind none.
bool GetColorAtIndex(MemHandle list, int32_t index, HostColor* color) {
  ColorEntry entry{};
  if (GetColorEntry(list, index, &entry) != kNoError) {
    *color = HostColor{};
    color->kind = kColorKindNone;
    return false;
  }
  *color = entry.color;
  return true;
}

ErrorCode ColorToPixelColor(const HostColor& color, PixelColor* pixelColor) {
  switch (color.kind) {
    case kColorKindGrey: {
      // Grey counts ink, so it is inverted: 0 gives 65535 (white), and 0.25 gives 65535 - 16383 =
      // 49152.
      const auto channel = static_cast<uint16_t>(65535 - Channel16(color.c.grey.grey));
      *pixelColor = PixelColor{0, channel, channel, channel};
      return kNoError;
    }
    case kColorKindProcess: {
      const float cmyk[4] = {color.c.process.cyan, color.c.process.magenta, color.c.process.yellow,
                             color.c.process.black};
      return CmykToPixelColor(cmyk, pixelColor);
    }
    case kColorKindCustom:
      return SwatchToPixelColor(color.c.custom.color, color.c.custom.tint, pixelColor);
    case kColorKindRgb:
      *pixelColor = PixelColor{0, Channel16(color.c.rgb.red), Channel16(color.c.rgb.green),
                               Channel16(color.c.rgb.blue)};
      return kNoError;
    default:
      return kColorListError;
  }
}

// Builds a name from whole percentages, such as 0C50M100Y0K for inks 0, 0.5, 1, 0; a swatch gives
// its own name.
ErrorCode MakeColorName(const HostColor& color, char (&name)[kColorNameSize]) {
  switch (color.kind) {
    case kColorKindGrey:
      std::snprintf(name, sizeof name, "%dK", Percent(color.c.grey.grey));
      return kNoError;
    case kColorKindProcess:
      std::snprintf(name, sizeof name, "%dC%dM%dY%dK", Percent(color.c.process.cyan),
                    Percent(color.c.process.magenta), Percent(color.c.process.yellow),
                    Percent(color.c.process.black));
      return kNoError;
    case kColorKindCustom: {
      HostColor definition{};
      name[0] = '\0';
      if (ErrorCode error =
              suites::CustomColor()->GetCustomColor(color.c.custom.color, &definition, name, kColorNameSize))
        return error;
      // Ends the name within the buffer whatever length the swatch's name has.
      name[kColorNameSize - 1] = '\0';
      return kNoError;
    }
    case kColorKindRgb:
      std::snprintf(name, sizeof name, "%dR%dG%dB", Percent(color.c.rgb.red), Percent(color.c.rgb.green),
                    Percent(color.c.rgb.blue));
      return kNoError;
    default:
      return kColorListError;
  }
}

ErrorCode InsertColorEntry(MemHandle list, const ColorEntry& entry, int32_t* position) {
  if (list == 0) return kColorListError;
  int32_t count = 0;
  if (ErrorCode error = CountColorEntries(list, &count)) return error;
  // Out-of-range positions are clamped, not refused: in a list of 3, -1 inserts at the front and 7
  // appends at 3. The position used is handed back only on success.
  const int32_t at = *position < 0 ? 0 : (*position > count ? count : *position);
  // Works on a copy because the name may be cut or generated.
  ColorEntry named = entry;
  named.name[kColorNameSize - 1] = '\0';
  if (named.name[0] == '\0') {
    if (ErrorCode error = MakeColorName(named.color, named.name)) return error;
  }
  if (ErrorCode error =
          InsertBytesAt(list, static_cast<int64_t>(sizeof(ColorEntry)) * at, &named, sizeof(ColorEntry)))
    return error;
  *position = at;
  return kNoError;
}

// The name is left empty, so InsertColorEntry derives it: pure red (65535, 0, 0) is stored as 1,
// 0, 0 and named 100R0G0B.
ErrorCode InsertPixelColor(const PixelColor& color, MemHandle list, int32_t* position) {
  ColorEntry entry{};
  entry.color.kind = kColorKindRgb;
  entry.color.c.rgb.red = color.red / kFullScale;
  entry.color.c.rgb.green = color.green / kFullScale;
  entry.color.c.rgb.blue = color.blue / kFullScale;
  return InsertColorEntry(list, entry, position);
}

ErrorCode EditColor(const ColorEntry& in, ColorEntry* out, bool* confirmed) {
  *confirmed = false;
  PixelColor initial{};
  if (ErrorCode error = ColorToPixelColor(in.color, &initial)) return error;
  PixelColor chosen = initial;
  bool picked = false;
  if (ErrorCode error = suites::User()->PickColor(&initial, &chosen, &picked)) return error;
  *out = in;
  // Only a confirmed pick turns the colour into RGB. After a cancel out equals in, so a swatch or
  // process colour keeps its kind and exact values.
  if (picked) {
    out->color = HostColor{};
    out->color.kind = kColorKindRgb;
    out->color.c.rgb.red = chosen.red / kFullScale;
    out->color.c.rgb.green = chosen.green / kFullScale;
    out->color.c.rgb.blue = chosen.blue / kFullScale;
  }
  *confirmed = picked;
  return kNoError;
}

// Lays out a BitmapHeader followed directly by count palette entries. Success with an empty table
// means that the list has no usable table: it is null, too long, or has under two colours outside
// the Mask Path method.
ErrorCode BuildColorTable(MemHandle list, HostBlock* table) {
  table->Reset();
  if (list == 0) return kNoError;
  int32_t count = 0;
  if (ErrorCode error = CountColorEntries(list, &count)) return error;
  if (count > kMaxPaletteEntries || (count < 2 && !MaskPathMethod())) return kNoError;

  const size_t size = sizeof(BitmapHeader) + sizeof(PaletteEntry) * static_cast<size_t>(count);
  if (ErrorCode error = table->Allocate(size, kColorTableBlockName)) return error;
  BitmapHeader header{};
  header.colorsUsed = static_cast<uint32_t>(count);
  auto* bytes = static_cast<uint8_t*>(table->Data());
  std::memcpy(bytes, &header, sizeof header);
  for (int32_t i = 0; i < count; ++i) {
    ColorEntry entry{};
    PixelColor color{};
    ErrorCode error = GetColorEntry(list, i, &entry);
    if (error == kNoError) error = ColorToPixelColor(entry.color, &color);
    if (error != kNoError) {
      // Drops the half-filled table, so a failure never leaves one behind.
      table->Reset();
      return error;
    }
    // Palette channels are 8-bit, stored blue first; the shift keeps the high byte, so 49152
    // becomes 192.
    const PaletteEntry paletteEntry{static_cast<uint8_t>(color.blue >> 8),
                                    static_cast<uint8_t>(color.green >> 8),
                                    static_cast<uint8_t>(color.red >> 8), 0};
    std::memcpy(bytes + sizeof header + sizeof(PaletteEntry) * static_cast<size_t>(i), &paletteEntry,
                sizeof paletteEntry);
  }
  return kNoError;
}

}  // namespace contorneum
