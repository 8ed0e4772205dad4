// The tool-settings palette "ContorneumToolSetupDialog": a floating palette of
// dialog 16010 that shows one page, the settings of the current tool (items
// numbered as in the dialog), or the hint for no tool (item 55). It is created
// when the application has started and destroyed at shut-down; its placement
// is stored under its own name.
#pragma once

#include <cstdint>

#include "frame/plugin_globals.h"

namespace contorneum {

inline constexpr int32_t kToolSettingsDialogId = 16010;
inline constexpr char kToolSettingsPaletteName[] = "ContorneumToolSetupDialog";

// Items of the Extract Colors page and of no page.
inline constexpr int32_t kAddClickedColourItem = 13;  // ExtractOneColor 1
inline constexpr int32_t kExtractColoursItem = 14;    // ExtractOneColor 0
inline constexpr int32_t kColourCountItem = 16;       // ExtractNumColors, "auto" for 0
inline constexpr int32_t kColourListItem = 17;
inline constexpr int32_t kNoToolHintItem = 55;
inline constexpr int32_t kLastPaletteItem = 55;

// The tip of item n is string n of this list, where it is not empty.
inline constexpr int32_t kPaletteTipsList = 16000;

// The text item 16 shows for ExtractNumColors 0.
inline constexpr char kAutomaticColourCount[] = "auto";

// Creates the palette with the settings of globals as its user data, acquiring
// the suites and the module's resources for its lifetime, reads its stored
// placement, shows it when it was visible and shows the page for no tool.
// Host errors are returned; the palette is then not left half made.
[[nodiscard]] ErrorCode CreateToolSettingsPalette(PluginRef plugin, PluginGlobals& globals);

// Stores the placement and the values of the page's controls, destroys the
// palette and gives back what creation acquired. Nothing without a palette.
void DestroyToolSettingsPalette(PluginGlobals& globals);

// Shows the page of tool (kNoTool for none), which becomes the current tool:
// the items of the page are shown and every other hidden, the palette takes
// the page's size, and the colour rows follow the list on the colour page.
// Nothing without a palette.
[[nodiscard]] ErrorCode ShowToolPage(int32_t tool);

// The text of item 16 as a colour count: "auto" (or anything that is not a
// number) 0, a number clamped to 2..256.
int32_t ParseColourCount(const char* text);

}  // namespace contorneum
