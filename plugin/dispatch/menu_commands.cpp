/*
 * Compares the chosen item with the two item handles in the globals block and toggles the palette
 * stored for the match.
 */
#include "dispatch/menu_commands.h"

#include "frame/plugin_globals.h"
#include "palettes/palette_lifecycle.h"

namespace contorneum {

ErrorCode HandleMenuCommand(const MenuMessage& message) {
  if (gGlobals == nullptr) return kNoSelectionError;
  // Two null handles would compare equal, hence the second test.
  if (message.menuItem == gGlobals->toolsMenuItem && message.menuItem != nullptr) {
    return TogglePalette(gGlobals->toolSettingsPalette);
  }
  if (message.menuItem == gGlobals->previewMenuItem && message.menuItem != nullptr) {
    return TogglePalette(gGlobals->previewPalette);
  }
  return kNoSelectionError;
}

}  // namespace contorneum
