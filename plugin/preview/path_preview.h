// The path preview of the correction tools (2 to 6): the affected paths as
// outlines with their marked anchors, and on a temporary copy the result of
// the tool's operation, drawn into the cached image.
#pragma once

#include <cstdint>

#include "contorneum/toolkit_suites.h"
#include "frame/plugin_globals.h"

namespace contorneum {

// What the path preview marks on one copy: five masks over the anchor flags
// (bit s for selection state s, 0x40 a corner with a handle off its anchor,
// 0x80 an end of an open path) and whether straight segments take their own
// colours.
struct PathMarks {
  uint8_t segmentFrom, segmentTo, filledAnchor, framedAnchor, handles;
  bool straightColours;
};
// The tool's marks for the source copy (and the result copy, but for Sharpen
// Corners, whose result shows only its anchors).
PathMarks SourceMarks(int32_t tool);
PathMarks ResultMarks(int32_t tool);

// One path preview for the current tool into image (already white). "!VEC"
// when ShowOriginal and ShowPreview are both off. The copies are made in a
// temporary group above all art (TemporaryArtFlag set) and disposed of on
// every path. Sets the preview bounds when ShowPreviewBounds is on.
[[nodiscard]] ErrorCode RenderPathPreview(ImageRef image, PluginGlobals& globals);

}  // namespace contorneum
