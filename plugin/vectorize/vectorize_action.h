// Playback of the recorded vectorization action "Nordavik_Contorneum_Vectorize".
#pragma once

#include <cstddef>
#include <cstdint>

#include "contorneum/types.h"
#include "contorneum/vectorize_action.h"

namespace contorneum {

// Beside the five recorded keys, playback reads two that recorded events
// never carry (contorneum/vectorize_action.h): the wanted colour count of the
// extraction before a "Colors" run, and a palette that replaces the colour
// list before the runs, so that nothing is extracted.

// The longest palette text read from "vpal", terminator included: 256
// colours of 8 characters.
inline constexpr size_t kPaletteTextCapacity = 256 * 8 + 1;

// Vectorizes the target rasters with the recorded parameters: each key that
// is present replaces its setting for the playback; the user's settings are
// restored afterwards whatever the result. The targets are the selected
// visible rasters, or every visible raster when none is selected. With
// "Colors" each raster's colours are extracted first (wanted count "vncl"),
// unless "vpal" filled the list. The first failure ends playback and is
// returned; kColorListError for a "vpal" text that is not a list of #rrggbb
// colours, kVectorizeError for a method other than 0, 1 or 2.
[[nodiscard]] ErrorCode PlayVectorizeAction(ParamValueRef parameters);

// Replaces the colour list with the colours of text: "#rrggbb" words
// separated by spaces, tabs, newlines or commas. kColorListError (the list
// unchanged) for any other word or for no colour at all.
[[nodiscard]] ErrorCode FillColorListFromText(const char* text);

}  // namespace contorneum
