// Dropping colours on the colour list of the tool-settings palette: one
// process-wide drop target, registered for the palette while it exists. A
// drag is accepted only while the palette shows the Extract Colors page with
// its options and the host offers its colour drag; a drop inserts the colour
// between the rows under the pointer, where the insertion marker showed.
#pragma once

#include <cstdint>

#include "contorneum/suites.h"

namespace contorneum {

// Makes the process-wide drop target; true when this call made it (only then
// is it released at shut-down). Never fails start-up.
bool InitializeDragAndDrop();
void UninitializeDragAndDrop();

// Registers the palette's window as the target's; a second request, or one
// before InitializeDragAndDrop, is ignored. Host errors are returned.
[[nodiscard]] ErrorCode RegisterColourDropTarget(DialogRef palette);
// Revokes the palette's registration; nothing when it has none.
void RevokeColourDropTarget(DialogRef palette);

// Where a drop at point v (dialog units, v down) inserts among rowCount rows
// of rowHeight starting at listTop: the row under the point, its index in its
// upper half and the next index in its lower half; above the rows 0, below
// them rowCount.
int32_t ColourInsertionIndex(int32_t v, int32_t listTop, int32_t rowHeight, int32_t rowCount);

}  // namespace contorneum
