#include "palettes/palette_lifecycle.h"

#include "frame/host_suites.h"
#include "palettes/tool_settings_palette.h"

namespace contorneum {

ErrorCode CreatePalettes(PluginRef plugin) {
  if (gGlobals == nullptr)
    return kNoError;
  return CreateToolSettingsPalette(plugin, *gGlobals);
}

void DestroyPalettes(PluginGlobals &globals) {
  DestroyToolSettingsPalette(globals);
  globals.previewPalette = nullptr;
}

ErrorCode TogglePalette(PaletteRef palette) {
  if (palette == nullptr)
    return kNoSelectionError;
  // The palette's show and hide notifications update the menu item's text.
  suites::Dialog()->Show(palette, !suites::Dialog()->IsVisible(palette));
  return kNoError;
}

} // namespace contorneum
