// The raster preview of Vectorize Raster Image and Extract Colors (tools 0
// and 1): the selected raster art rasterized at the preview's own scale and
// classified exactly as a vectorization would classify it.
#pragma once

#include "contorneum/art_types.h"
#include "contorneum/toolkit_suites.h"
#include "frame/plugin_globals.h"

namespace contorneum {

// The pipeline's first steps on raster art, written back into it: black and
// white, the colour list's colours, or (Mask Path) the matched colours
// whitened. "!VEC" when "Colors" has fewer than 2 list colours or "Mask
// Path" none: the preview never extracts or picks colours.
[[nodiscard]] ErrorCode ClassifyPreview(ArtHandle raster, int32_t method);

// One raster preview into image (already white): the selected, visible
// raster art is rasterized into a temporary raster above all art
// (TemporaryArtFlag set), classified and copied into the image centred and
// moved by the scroll offsets; the temporary raster is disposed of on every
// path. Nothing selected: success, the image stays white. Sets the preview
// bounds when ShowPreviewBounds is on.
[[nodiscard]] ErrorCode RenderRasterPreview(ImageRef image, PluginGlobals& globals);

}  // namespace contorneum
