// Pixel classification: the first stage of vectorization. It takes the source
// image read from the raster and gives the work image that every later stage
// traces: black or white for "Black & White", an index into the colour list
// for "Colors", matched (0) or unmatched (1) for "Mask Path".
#pragma once

#include "raster/offscreen_image.h"

namespace contorneum {

// Squared distances within which a source colour matches a list colour: 22
// over 8-bit channels, and about 2.6 over 5-bit channels.
inline constexpr int32_t kMaskMatchDistance8 = 484;
inline constexpr int32_t kMaskMatchDistance5 = 7;

// Every work pixel becomes the index of the work palette entry nearest to its
// source pixel's colour (CopyImage over the whole image): squared distance
// over 8-bit red, green and blue, the first of equally near entries. A
// 16-bit source widens each 5-bit channel v to v * 65535 / 31 and compares its
// high byte (0 stays 0, 31 becomes 255). With the "Black & White" work image
// (1 bit, entry 0 white, entry 1 black) a pixel turns black exactly when its
// red + green + blue is below 382.5. Host errors of the copy are returned.
[[nodiscard]] ErrorCode ClassifyToPalette(const OffscreenImage& source, const OffscreenImage& work);

// Every work pixel becomes 0 when its source colour is near a colour of the
// list (searched in order, first match wins) and 1 otherwise:
//   32-bit source: its bytes against the list colour's high bytes, within
//   kMaskMatchDistance8;
//   16-bit source: its 5-bit channels against the list bytes shifted right by
//   3, within kMaskMatchDistance5;
//   palettised source: each palette entry is classified once as a 32-bit
//   colour and each pixel takes its entry's class; values past the palette
//   are unmatched. The source is left unchanged.
// An empty list matches nothing. kVectorizeError for no list (0), a list of
// more than 256 entries, a work image that is not 1 bit deep, images of
// different sizes, or a source that has no pixels or no colours to compare.
[[nodiscard]] ErrorCode ClassifyToMask(const OffscreenImage& source, const OffscreenImage& work,
                                       MemHandle list);

}  // namespace contorneum
