// The colour list: the user's palette for colour vectorization, an ordered
// list of host colour records with short names, kept in one process-wide
// HandleArray of ColorEntry records (no header; the handle's size is the
// length). Extraction replaces it, the palette edits it, vectorization reads
// it; it is not stored between runs.
//
// Colour kinds handled: grey (0 white, 1 black), process (cyan, magenta,
// yellow, black), a document swatch with a tint, and RGB; every other kind is
// refused with kColorListError.
#pragma once

#include <cstdint>

#include "contorneum/colour_types.h"
#include "frame/host_block.h"
#include "raster/offscreen_image.h"

namespace contorneum {

inline constexpr int32_t kColorNameSize = 32;

struct ColorEntry {
  HostColor color;
  char name[kColorNameSize];  // zero-terminated; empty until named at insertion
};

// The name of the vectorization's colour table block.
inline constexpr const char* kColorTableBlockName = "ContorneumColorData";

// Insert positions at or beyond the count append; this one always does.
inline constexpr int32_t kAppendPosition = INT32_MAX;

// The one list of the process; 0 while none exists.
extern MemHandle gColorList;

// Creates gColorList, empty, unless it exists.
[[nodiscard]] ErrorCode EnsureColorList();
// Disposes of gColorList and sets it to 0; nothing when none exists.
[[nodiscard]] ErrorCode DisposeColorList();

// The entry count of a list; 0 for no list (0).
[[nodiscard]] ErrorCode CountColorEntries(MemHandle list, int32_t* count);
// A copy of entry index; kOffsetOutsideArrayError outside the list,
// kColorListError for no list.
[[nodiscard]] ErrorCode GetColorEntry(MemHandle list, int32_t index, ColorEntry* entry);
// Overwrites entry index; errors as GetColorEntry.
[[nodiscard]] ErrorCode SetColorEntry(MemHandle list, int32_t index, const ColorEntry& entry);

// The entry's colour record; false, with kind kColorKindNone, when the list
// is 0 or the index outside it.
[[nodiscard]] bool GetColorAtIndex(MemHandle list, int32_t index, HostColor* color);

// The colour for drawing and comparison (16-bit channels, kind word 0):
//   grey g: every channel 65535 - trunc(g * 65535);
//   RGB: each channel trunc(c * 65535);
//   process: the host's CMYK-to-RGB conversion, then as RGB;
//   swatch with tint t: the swatch's definition; RGB channels become
//   trunc((t + c (1 - t)) * 65535), process values are scaled by (1 - t) and
//   converted as process; other swatch kinds kColorListError.
// Other kinds give kColorListError. Host errors pass through.
[[nodiscard]] ErrorCode ColorToPixelColor(const HostColor& color, PixelColor* pixelColor);

// The name made for an unnamed colour, values times 100 cut toward zero:
// "%dK" grey, "%dC%dM%dY%dK" process, "%dR%dG%dB" RGB, a swatch's own name;
// kColorListError for other kinds. Always zero-terminated.
[[nodiscard]] ErrorCode MakeColorName(const HostColor& color, char (&name)[kColorNameSize]);

// Inserts entry at *position, clamped to 0..count (below 0 the front, at or
// past the count the end), naming it first when its name is empty; on
// success *position is the index used. kColorListError when the list is 0 or
// the colour cannot be named (nothing is inserted).
[[nodiscard]] ErrorCode InsertColorEntry(MemHandle list, const ColorEntry& entry, int32_t* position);
// Inserts an unnamed RGB entry of the colour (each channel / 65535) as above.
[[nodiscard]] ErrorCode InsertPixelColor(const PixelColor& color, MemHandle list, int32_t* position);

// Opens the host's colour picker on the entry's colour. Confirmed: *out is
// the entry with the picked colour as RGB (each channel / 65535) and the old
// name; cancelled: *out is a copy of in. *confirmed tells which.
[[nodiscard]] ErrorCode EditColor(const ColorEntry& in, ColorEntry* out, bool* confirmed);

// The vectorization's colour table "ContorneumColorData": a bitmap header,
// all zero but the colour count, then blue, green, red (high bytes), 0 for
// each entry in list order. The table stays empty (and kNoError is returned)
// for no list, more than 256 entries, or fewer than 2 unless the method is
// Mask Path. Conversion or allocation errors are returned with the table
// empty.
[[nodiscard]] ErrorCode BuildColorTable(MemHandle list, HostBlock* table);

// True when the current method is Mask Path (which admits lists of one colour).
bool MaskPathMethod();

// The colour table an image palettised on the list is made with: entry i is
// list colour i's high bytes; a single entry is allowed when
// singleEntryAllowed (the caller passes MaskPathMethod() where the user's
// method decides). Conversion errors are returned with *palette empty.
[[nodiscard]] ErrorCode MakeImagePalette(MemHandle list, bool singleEntryAllowed, ImagePalette* palette);

}  // namespace contorneum
