// Where a palette lies: its dock group and code, location, size and whether
// it shows, stored as preferences under the palette's own name ("DockGroup",
// "DockCode", "Location", "Size", "Visible").
#pragma once

#include <cstdint>

#include "contorneum/toolkit_suites.h"

namespace contorneum {

inline constexpr char kDockGroupName[] = "ContorneumDockGroup";

struct PalettePlacement {
  const char* dockGroup;
  int32_t dockCode;
  ViewPoint size;
  bool visible;
};

// Gives the palette its stored placement, each key absent or unreadable
// taking its default; without a stored location the palette lies against
// the right and bottom edges of the toolkit's palette area. Returns whether
// the palette is to be shown.
bool ReadPlacement(DialogRef palette, const char* prefix, const PalettePlacement& defaults);

// Stores the palette's current placement; refused keys are passed over.
void SavePlacement(DialogRef palette, const char* prefix);

// A stored boolean, or fallback when absent or unreadable.
bool ReadBooleanPreference(const char* prefix, const char* key, bool fallback);

}  // namespace contorneum
