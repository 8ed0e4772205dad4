// The tools' gestures: mouse down, drag and up. A gesture runs from mouse down
// (the dragee annotator becomes active) to mouse up (it becomes inactive);
// drags and ups that arrive while it is inactive are ignored. The mouse-up
// finds what lies under the click or marquee and runs the tool's action on it:
// the image tools vectorize or take colours from the image hit; the correction
// tools select by their rules (tools/click_selection.h) and, with Alt, run
// their operation on the new selection; a click on nothing without Shift
// deselects everything.
#pragma once

#include "contorneum/message.h"

namespace contorneum {

[[nodiscard]] ErrorCode ToolMouseDown(const ToolMessage& message);
[[nodiscard]] ErrorCode ToolMouseDrag(const ToolMessage& message);
// Clears SelectionPending first, whatever the message turns out to be. With
// Alt held, the Vectorize Raster Image and Extract Colors tools exchange their
// actions.
[[nodiscard]] ErrorCode ToolMouseUp(const ToolMessage& message);

}  // namespace contorneum
