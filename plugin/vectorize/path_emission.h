// Path emission: the last stage of vectorization. It takes the regions of the
// ContourGraph, each contour's fitted primitives, the work image (its palette
// for the white test, its matrix from pixel space to the document) and the
// colour list, and gives one selected group above all art of the current
// layer: one closed path per kept region, filled with the region's colour
// ("Black & White", "Colors") or marked as a clipping path ("Mask Path").
// With "Trap" the paths of one value are gathered in one compound path, so
// that nested areas are cut out of the areas around them; with "Overlap"
// each path stands alone, the smaller on top. On every failure and on a
// cancel the group and everything in it are disposed of: the document is as
// it was before the stage.
#pragma once

#include <cstdint>

#include "contorneum/art_types.h"
#include "frame/stage_progress.h"
#include "graph/contour_graph.h"
#include "raster/offscreen_image.h"

namespace contorneum {

struct EmissionSettings {
  int32_t method;          // VectorizeMethod
  int32_t nested;          // 1 Trap, 0 Overlap
  int32_t includeWhite;    // non-zero: near-white regions are paths too
  int32_t minimumSurface;  // Ignore Dust, for regions built here when tracing left none
};

// No pixel value is the white value (palette indices stay below 256).
inline constexpr uint32_t kNoWhiteValue = 0xFFFFFFFF;

// Channels at or above 95 percent of full scale (62258 of 65535) count as white.
inline constexpr uint16_t kWhiteChannelFloor = 62258;

// The stage entry. kVectorizeError for "Colors" without a colour list, or
// when no region list exists even after building regions; kUserCanceledError
// when the user cancels (tested on entry and after every region). Reports
// one unit of progress per region. On success *group is the new selected
// group, or null when no region made a path (nothing is left in the
// document then); on failure it is null and nothing new is in the document.
[[nodiscard]] ErrorCode EmitPaths(ContourGraph* graph, const OffscreenImage& work, MemHandle colorList,
                                  const EmissionSettings& settings, ProgressMeter* progress,
                                  ArtHandle* group);

// The pixel value that emission leaves out: with includeWhite off, the palette
// index nearest to pure white when each of its channels reaches
// kWhiteChannelFloor; otherwise kNoWhiteValue.
uint32_t WhiteValue(const OffscreenImage& work, int32_t includeWhite);

// Appends one contour's primitives to path (pixel space mapped through
// matrix applied to (x, -y)). reversed walks the primitives last to first;
// closesRegion (the last contour of a region of several) makes the final
// anchor coincide with anchor 0. A contour that starts and ends at a junction
// of at most two entries is lone: it closes on anchor 0 and its closing
// anchor may be smooth. kVectorizeError for a contour that is not a closed
// loop and has no primitives, or an empty primitive array;
// kTooManySegmentsError when the path would pass 32767 anchors (nothing is
// written then).
[[nodiscard]] ErrorCode AppendContour(MemHandle contour, ArtHandle path, const RealMatrix& matrix,
                                      bool reversed, bool closesRegion);

}  // namespace contorneum
