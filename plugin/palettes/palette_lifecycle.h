// Creation, destruction and toggling of the two palettes.
#pragma once

#include "frame/plugin_globals.h"

namespace contorneum {

// Creates the palettes when the application has started: the tool-settings
// palette, then the preview palette.
[[nodiscard]] ErrorCode CreatePalettes(PluginRef plugin);

// Destroys whichever palettes exist and clears their entries.
void DestroyPalettes(PluginGlobals& globals);

// Shows a hidden palette or hides a shown one; kNoSelectionError when the
// palette was never created.
[[nodiscard]] ErrorCode TogglePalette(PaletteRef palette);

}  // namespace contorneum
