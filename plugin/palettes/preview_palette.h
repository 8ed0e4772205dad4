// The preview palette "ContorneumPreviewDialog" (dialog 16020): the preview
// area, the Show original / Show preview / Show bounds check boxes and the
// zoom buttons and slider, its menu (About, Help) and its placement, stored
// under its own name. Hidden on first use.
#pragma once

#include <cstdint>

#include "frame/plugin_globals.h"

namespace contorneum {

inline constexpr int32_t kPreviewDialogId = 16020;
inline constexpr char kPreviewPaletteName[] = "ContorneumPreviewDialog";
inline constexpr int32_t kMaxPreviewZoom = 16;

// Creates the palette after the tool-settings palette (whose suites and
// resource access it shares) and shows it when it was visible.
[[nodiscard]] ErrorCode CreatePreviewPalette(PluginRef plugin, PluginGlobals& globals);

// Stores the placement, drops the cached picture and destroys the palette.
void DestroyPreviewPalette(PluginGlobals& globals);

}  // namespace contorneum
