// The drag-and-drop service behind dropping colours on the colour list.
#pragma once

namespace contorneum {

// Initialises the service for this thread; true when this call did it (only
// then is it uninitialised at shut-down). Never fails start-up.
bool InitializeDragAndDrop();
void UninitializeDragAndDrop();

}  // namespace contorneum
