// Page 0 of the tool-settings palette, Vectorize Raster Image: the tolerance
// and Ignore Dust fields, the method and nested-areas radio buttons and the
// Include White check box, bound to the vectorization settings of
// PluginGlobals with the dependent-settings rules applied as the user
// chooses.
#pragma once

#include <cstdint>

#include "contorneum/toolkit_suites.h"
#include "frame/plugin_globals.h"

namespace contorneum {

inline constexpr int32_t kPixelThresholdItem = 2;
inline constexpr int32_t kMinPathSurfaceItem = 4;
inline constexpr int32_t kFirstMethodItem = 6;  // + Method: 6, 7, 8
inline constexpr int32_t kTrapItem = 10;        // TrapColors 1
inline constexpr int32_t kOverlapItem = 11;     // TrapColors 0
inline constexpr int32_t kIncludeWhiteItem = 12;

// What the page's number field item accepts; null for other items.
const ItemNumberFormat* FormatOfVectorizeField(int32_t item);

// Installs the items' procedures and number formats and shows the settings.
// Items the palette lacks are passed over.
void InstallVectorizePage(DialogRef palette);

// Shows the settings of globals in the fields, radio buttons and check box.
void ShowVectorizeSettings(DialogRef palette, const PluginGlobals& globals);

// Takes into globals what the page's controls show (at destroy: a typed
// value the user did not confirm).
void ReadVectorizeSettings(DialogRef palette, PluginGlobals& globals);

}  // namespace contorneum
