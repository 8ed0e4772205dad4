// The art walk of a played vectorization action: the raster art it
// vectorizes, found front to back, layer by layer, through the host's layer
// and art suites, entering groups and compound paths. (The deselection before
// a run is DeselectAll of tools/art_filters.h.)
#pragma once

#include <cstddef>

#include "contorneum/art_types.h"
#include "contorneum/types.h"

namespace contorneum {

// The raster art a played action vectorizes, in the host's order: the
// selected rasters that are not hidden, or, when there are none, every raster
// that is not hidden. Art in hidden layers or inside hidden groups is not
// visible and is never listed. *list is a new handle of ArtHandle records
// (the caller disposes of it), empty when the document holds no such raster.
[[nodiscard]] ErrorCode ListTargetRasters(MemHandle* list);

// The number of ArtHandle records in a list of ListTargetRasters and one of them.
[[nodiscard]] ErrorCode CountListedArt(MemHandle list, size_t* count);
[[nodiscard]] ErrorCode ListedArtAt(MemHandle list, size_t index, ArtHandle* art);

}  // namespace contorneum
