#include "palettes/colour_drop.h"

namespace contorneum {

// Colours are dropped through the host's own toolkit here, which needs no
// per-thread service: there is nothing to initialise.
bool InitializeDragAndDrop() { return false; }
void UninitializeDragAndDrop() {}

}  // namespace contorneum
