#include "palettes/palette_lifecycle.h"

namespace contorneum {

ErrorCode CreatePalettes(PluginRef /*plugin*/) { return kNoError; }

void DestroyPalettes(PluginGlobals& globals) {
  globals.toolSettingsPalette = nullptr;
  globals.previewPalette = nullptr;
}

ErrorCode TogglePalette(PaletteRef palette) {
  if (palette == nullptr) return kNoSelectionError;
  return kNoError;
}

}  // namespace contorneum
