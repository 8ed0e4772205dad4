// Creation, destruction and toggling of the two palettes.
#pragma once

#include "frame/plugin_globals.h"

namespace contorneum {

// Creates the tool-settings and preview palettes when the application has
// started. The palettes' dialogs arrive with the palettes themselves; until
// then none is created and the menu commands answer that there is nothing to
// show.
[[nodiscard]] ErrorCode CreatePalettes(PluginRef plugin);

// Destroys whichever palettes exist and clears their entries.
void DestroyPalettes(PluginGlobals& globals);

// Shows a hidden palette or hides a shown one; kNoSelectionError when the
// palette was never created.
[[nodiscard]] ErrorCode TogglePalette(PaletteRef palette);

}  // namespace contorneum
