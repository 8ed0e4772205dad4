#include "palettes/palette_lifecycle.h"

#include "frame/host_suites.h"
#include "palettes/preview_palette.h"
#include "palettes/tool_settings_palette.h"

namespace contorneum {

ErrorCode CreatePalettes(PluginRef plugin) {
  if (gGlobals == nullptr) return kNoError;
  if (ErrorCode error = CreateToolSettingsPalette(plugin, *gGlobals)) return error;
  return CreatePreviewPalette(plugin, *gGlobals);
}

void DestroyPalettes(PluginGlobals& globals) {
  // The preview palette uses the suites the tool-settings palette holds.
  DestroyPreviewPalette(globals);
  DestroyToolSettingsPalette(globals);
}

ErrorCode TogglePalette(PaletteRef palette) {
  if (palette == nullptr) return kNoSelectionError;
  // The palette's show and hide notifications update the menu item's text.
  suites::Dialog()->Show(palette, !suites::Dialog()->IsVisible(palette));
  return kNoError;
}

}  // namespace contorneum
