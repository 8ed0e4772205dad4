// Picking a colour from a raster into the colour list.
#pragma once

#include "contorneum/art_types.h"
#include "contorneum/message.h"

namespace contorneum {

// Within this squared distance (a tenth of the 16-bit scale, 6553.5) a picked
// colour is one the list already holds.
inline constexpr double kPickMatchDistance = 42948362.25;

// The Extract Colors tool's one-colour mode: the colour of the raster pixel
// under point (document space) goes to the end of the colour list, created if
// needed. When an entry already lies within kPickMatchDistance, nothing is
// added and the host beeps; with kModifierShift that entry first becomes the
// RGB halfway colour between the two. kModifierAlt skips the comparison and
// appends anyway. A point outside the raster, or a pixel without a colour,
// changes nothing and succeeds.
[[nodiscard]] ErrorCode PickRasterColor(const ToolMessage& request, ArtHandle raster, RealPoint point);

}  // namespace contorneum
